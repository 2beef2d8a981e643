#pragma once

/// Reads and writes a Period: its start and duration, its BaseURL text (the last one wins) and its
/// AdaptationSets. A SegmentTemplate of the Period is read for what it lends to its sets, and not
/// written; a SegmentList of the Period is not read, its name is noted so that its tracks can be refused.
///
/// Stateless; make a temporary one, on any thread. Failures of the AdaptationSets pass through unchanged.

#include <memory>

#include "core/media/playlist/dash/DashPeriodElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashPeriodAdapter : public DashAdapter<DashPeriodElement::Ptr> {
public:
    DashPeriodElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashPeriodElement::Ptr element) override;

    void validateInput(DashPeriodElement::Ptr element);

    void convertStartAttributeToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertDurationAttributeToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertSegmentTemplateElementToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertBaseUrlElementToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertUnreadAddressingElementToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertAdaptationSetElementToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertStartAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashPeriodElement::Ptr model);
    void convertDurationAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashPeriodElement::Ptr model);
    void convertBaseUrlElementToXml(std::shared_ptr<TiXmlElement> xml, DashPeriodElement::Ptr model);
    void convertAdaptationSetElementToXml(std::shared_ptr<TiXmlElement> xml, DashPeriodElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
