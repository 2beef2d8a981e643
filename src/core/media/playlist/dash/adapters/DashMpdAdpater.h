#pragma once

/// Reads and writes the MPD root: its attributes, its BaseURL (the last one wins) and its Periods.
/// Any other child of the root is logged at WARN and dropped.
///
/// Stateless; make a temporary one, on any thread. A missing profiles or minBufferTime throws
/// YVException after an ERROR line with the same text, on either side.

#include <memory>

#include "core/media/playlist/dash/DashMpdElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashMpdAdapter : public DashAdapter<DashMpdElement::Ptr> {
public:
    DashMpdElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashMpdElement::Ptr element) override;

    void validateInput(const TiXmlElement& xml);
    void validateInput(DashMpdElement::Ptr element);

    void convertXsiSchemeLocationToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertXmlnsAttributeToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertXmlnsCencAttributeToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertXmlnsMasAttributeToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertXmlnsXsiAttributeToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertMaxSegmentDurationAttributeToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertMediaPresentationDurationAttributeToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertTypeAttributeToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertBaseUrlElementToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);
    void convertPeriodElementToModel(const TiXmlElement& xml, DashMpdElement::Ptr model);

    void convertBaseUrlElementToXml(std::shared_ptr<TiXmlElement> xml, DashMpdElement::Ptr model);
    void convertPeriodElementToXml(std::shared_ptr<TiXmlElement> xml, DashMpdElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
