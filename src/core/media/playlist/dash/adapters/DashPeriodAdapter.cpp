#include "core/media/playlist/dash/adapters/DashPeriodAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashAdaptationSetAdapter.h"
#include "core/media/playlist/dash/adapters/DashDescriptorAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentTemplateAdapter.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashPeriodElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

DashPeriodElement::Ptr DashPeriodAdapter::adaptToModel(const TiXmlElement& xml) {
    auto model = std::make_shared<DashPeriodElement>();
    convertStartAttributeToModel(xml, model);
    convertDurationAttributeToModel(xml, model);
    convertBaseUrlElementToModel(xml, model);
    convertSegmentTemplateElementToModel(xml, model);
    convertUnreadAddressingElementToModel(xml, model);
    convertAdaptationSetElementToModel(xml, model);
    model->setDescriptors(DashDescriptorAdapter().adaptChildrenToModel(xml));
    return model;
}

std::shared_ptr<TiXmlElement> DashPeriodAdapter::adaptToXmlElement(DashPeriodElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("Period");
    convertStartAttributeToXml(xml, element);
    convertDurationAttributeToXml(xml, element);
    convertBaseUrlElementToXml(xml, element);
    convertAdaptationSetElementToXml(xml, element);
    DashDescriptorAdapter().adaptChildrenToXml(*xml, element->getDescriptors());
    return xml;
}

void DashPeriodAdapter::validateInput(DashPeriodElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashPeriodElement passed");
}

void DashPeriodAdapter::convertStartAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "start")) target.setStart(*v);
}

void DashPeriodAdapter::convertDurationAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "duration")) target.setDuration(*v);
}

void DashPeriodAdapter::convertBaseUrlElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "BaseURL", [&](const TiXmlElement& child) { target.setBaseUrl(xml::elementText(child)); });
}

void DashPeriodAdapter::convertSegmentTemplateElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "SegmentTemplate", [&](const TiXmlElement& child) {
        target.setSegmentTemplate(DashSegmentTemplateAdapter().adaptInheritedToModel(child));
    });
}

void DashPeriodAdapter::convertUnreadAddressingElementToModel(const TiXmlElement& xml, Model model) {
    nonNull(model).setUnreadAddressing(xml::firstChildNamed(xml, {"SegmentList"}));
}

void DashPeriodAdapter::convertAdaptationSetElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    std::vector<DashAdaptationSetElement::Ptr> sets;
    xml::forEachChild(xml, "AdaptationSet", [&](const TiXmlElement& child) {
        sets.push_back(DashAdaptationSetAdapter().adaptToModel(child));
    });
    target.setAdaptationSets(sets);
}

void DashPeriodAdapter::convertStartAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "start", nonNull(model).getStart());
}

void DashPeriodAdapter::convertDurationAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "duration", nonNull(model).getDuration());
}

void DashPeriodAdapter::convertBaseUrlElementToXml(Xml xml, Model model) {
    xml::appendTextChild(nonNull(xml), "BaseURL", nonNull(model).getBaseUrl());
}

void DashPeriodAdapter::convertAdaptationSetElementToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    for (const auto& set : target.getAdaptationSets()) {
        xml::appendChild(parent, DashAdaptationSetAdapter().adaptToXmlElement(set));
    }
}

}  // namespace yv::core::media::playlist::dash
