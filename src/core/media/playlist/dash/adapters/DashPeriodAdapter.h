#pragma once

/// Reads and writes a Period: its duration, its BaseURL text (the last one wins) and its AdaptationSets.
/// A SegmentTemplate or SegmentList of the Period itself is not read; its name is noted, so that the
/// Period's tracks can be refused.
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

    void convertDurationAttributeToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertBaseUrlElementToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertUnreadAddressingElementToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertAdaptationSetElementToModel(const TiXmlElement& xml, DashPeriodElement::Ptr model);
    void convertDurationAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashPeriodElement::Ptr model);
    void convertBaseUrlElementToXml(std::shared_ptr<TiXmlElement> xml, DashPeriodElement::Ptr model);
    void convertAdaptationSetElementToXml(std::shared_ptr<TiXmlElement> xml, DashPeriodElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
