#pragma once

/// Reads and writes a SegmentTimeline: its S entries in document order; other children are passed over.
///
/// Stateless; make a temporary one, on any thread. A failing S ends the conversion.

#include <memory>

#include "core/media/playlist/dash/DashSegmentTimelineElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashSegmentTimelineAdapter : public DashAdapter<DashSegmentTimelineElement::Ptr> {
public:
    DashSegmentTimelineElement::Ptr adaptToModel(const TiXmlElement& node) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashSegmentTimelineElement::Ptr element) override;

    void validateInput(DashSegmentTimelineElement::Ptr element);

    void convertSegmentElementToModel(const TiXmlElement& xml, DashSegmentTimelineElement::Ptr model);
    void convertSegmentElementToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTimelineElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
