#pragma once

/// Reads and writes a SegmentTemplate with its SegmentTimeline. Placeholders stay in the templates
/// exactly as read. A number that its field cannot hold is left out of the model and noted in it.
///
/// Stateless; make a temporary one, on any thread. A template with neither a SegmentTimeline child
/// nor a duration throws YVException after an ERROR line with the same text.

#include <memory>

#include "core/media/playlist/dash/DashSegmentTemplateElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashSegmentTemplateAdapter : public DashAdapter<DashSegmentTemplateElement::Ptr> {
public:
    DashSegmentTemplateElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashSegmentTemplateElement::Ptr element) override;
    /// Reads a template that lends its attributes to the levels below it (that of a Period or of a
    /// Representation), where neither a timeline nor a duration is required.
    DashSegmentTemplateElement::Ptr adaptInheritedToModel(const TiXmlElement& xml);

    void validateInput(const TiXmlElement& xml);
    void validateInput(DashSegmentTemplateElement::Ptr element);

    void convertTimeScaleAttributeToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    void convertInitializationAttributeToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    void convertMediaAttributeToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    void convertStartNumberAttributeToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    void convertDurationAttributeToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    void convertPresentationTimeOffsetAttributeToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    void convertTimelineElementToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    void convertEndNumberAttributeToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);
    /// An Initialization child names the initialization segment where the attribute does not.
    void convertInitializationElementToModel(const TiXmlElement& xml, DashSegmentTemplateElement::Ptr model);

    void convertTimeScaleAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
    void convertInitializationAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
    void convertMediaAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
    void convertStartNumberAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
    void convertDurationAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
    void convertPresentationTimeOffsetAttributeToXml(std::shared_ptr<TiXmlElement> xml,
                                                     DashSegmentTemplateElement::Ptr model);
    void convertTimelineElementToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
    void convertEndNumberAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
    void convertInitializationElementToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentTemplateElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
