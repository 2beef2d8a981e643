#pragma once

/// Reads and writes one S entry of a SegmentTimeline; "d" is required, "t" and "r" are not. Times
/// are read and written with 64 bits.
///
/// Stateless; make a temporary one, on any thread. A missing "d" throws YVException after an ERROR
/// line with the same text.

#include <memory>

#include "core/media/playlist/dash/DashSegmentElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashSegmentAdapter : public DashAdapter<DashSegmentElement::Ptr> {
public:
    DashSegmentElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashSegmentElement::Ptr element) override;

    void validateInput(const TiXmlElement& xml);
    void validateInput(DashSegmentElement::Ptr element);

    void convertStartTimeAttributeToModel(const TiXmlElement& xml, DashSegmentElement::Ptr model);
    void covertRepetitionAttributeToModel(const TiXmlElement& xml, DashSegmentElement::Ptr model);
    void convertStartTimeAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentElement::Ptr model);
    void convertDurationAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentElement::Ptr model);
    void convertRepetitionAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
