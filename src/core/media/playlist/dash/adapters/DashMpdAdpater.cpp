#include "core/media/playlist/dash/adapters/DashMpdAdpater.h"

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/DashXmlNames.h"
#include "core/media/playlist/dash/adapters/DashDescriptorAdapter.h"
#include "core/media/playlist/dash/adapters/DashPeriodAdapter.h"
#include "core/media/playlist/dash/adapters/DashXml.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::dash {

using Model = DashMpdElement::Ptr;

DashMpdElement::Ptr DashMpdAdapter::adaptToModel(const TiXmlElement& xml) {
    validateInput(xml);
    auto model = std::make_shared<DashMpdElement>(*xml::textAttribute(xml, "profiles"),
                                                  *xml::textAttribute(xml, "minBufferTime"));
    convertXsiSchemeLocationToModel(xml, model);
    convertXmlnsAttributeToModel(xml, model);
    convertXmlnsCencAttributeToModel(xml, model);
    convertXmlnsMasAttributeToModel(xml, model);
    convertXmlnsXsiAttributeToModel(xml, model);
    convertMaxSegmentDurationAttributeToModel(xml, model);
    convertMediaPresentationDurationAttributeToModel(xml, model);
    convertTypeAttributeToModel(xml, model);
    convertBaseUrlElementToModel(xml, model);
    convertPeriodElementToModel(xml, model);
    model->setDescriptors(DashDescriptorAdapter().adaptChildrenToModel(xml));
    return model;
}

std::shared_ptr<TiXmlElement> DashMpdAdapter::adaptToXmlElement(DashMpdElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("MPD");
    xml::setText(*xml, "xmlns:xsi", element->getXmlnsXsi());
    xml::setText(*xml, "xmlns", element->getXmlns());
    xml::setText(*xml, "xsi:schemaLocation", element->getXsiSchemaLocation());
    xml::setText(*xml, "xmlns:cenc", element->getXmlnsCenc());
    xml::setText(*xml, "xmlns:mas", element->getXmlnsMas());
    xml::setText(*xml, "type", element->getType());
    xml::setText(*xml, "mediaPresentationDuration", element->getMediaPresentationDuration());
    xml::setText(*xml, "maxSegmentDuration", element->getMaxSegmentDuration());
    xml->SetAttribute("minBufferTime", element->getMinBufferTime());
    xml->SetAttribute("profiles", element->getProfile());
    convertBaseUrlElementToXml(xml, element);
    convertPeriodElementToXml(xml, element);
    DashDescriptorAdapter().adaptChildrenToXml(*xml, element->getDescriptors());
    return xml;
}

void DashMpdAdapter::validateInput(const TiXmlElement& xml) {
    if (!xml::hasAttribute(xml, "profiles"))
        YV_THROW_LOGGED(nullptr, "Missing required attribute: 'profile' for element <MPD>");
    if (!xml::hasAttribute(xml, "minBufferTime"))
        YV_THROW_LOGGED(nullptr, "Missing required attribute: 'minBufferTime' for element <MPD>");
}

void DashMpdAdapter::validateInput(DashMpdElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL mpd pointer passed");
    if (element->getMinBufferTime().empty())
        YV_THROW_LOGGED(nullptr, "Missing required attribute 'minBufferTime' for DashMpdElement");
    if (element->getProfile().empty())
        YV_THROW_LOGGED(nullptr, "Missing required attribute 'profiles' for DashMpdElement");
}

void DashMpdAdapter::convertXsiSchemeLocationToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "xsi:schemaLocation")) target.setXsiSchemaLocation(*v);
}

void DashMpdAdapter::convertXmlnsAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    // The copy is written without prefixes, so its default namespace must be DASH's, even where the
    // manifest bound DASH to a prefix and its default to something else.
    if (auto v = xml::textAttribute(xml, "xmlns")) {
        std::string lower = *v;
        if (utils::toLower(lower) == DashXmlNames::DashNamespace) target.setXmlns(*v);
    }
}

void DashMpdAdapter::convertXmlnsCencAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "xmlns:cenc")) target.setXmlnsCenc(*v);
}

void DashMpdAdapter::convertXmlnsMasAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "xmlns:mas")) target.setXmlnsMas(*v);
}

void DashMpdAdapter::convertXmlnsXsiAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "xmlns:xsi")) target.setXmlnsXsi(*v);
}

void DashMpdAdapter::convertMaxSegmentDurationAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "maxSegmentDuration")) target.setMaxSegmentDuration(*v);
}

void DashMpdAdapter::convertMediaPresentationDurationAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "mediaPresentationDuration")) target.setMediaPresentationDuration(*v);
}

void DashMpdAdapter::convertTypeAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "type")) target.setType(*v);
}

void DashMpdAdapter::convertPeriodElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    std::vector<DashPeriodElement::Ptr> periods;
    for (const TiXmlNode* node = xml.FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        if (child && child->ValueStr() == "Period") {
            periods.push_back(DashPeriodAdapter().adaptToModel(*child));
        } else if (!child || (child->ValueStr() != "BaseURL" && child->ValueStr() != DashDescriptorElement::Essential &&
                              child->ValueStr() != DashDescriptorElement::Supplemental)) {
            YV_LOG_WARN(nullptr, "Unkown Element '%s' parsed in <MPD>", node->Value());
        }
    }
    target.setPeriods(periods);
}

void DashMpdAdapter::convertBaseUrlElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "BaseURL", [&](const TiXmlElement& child) { target.setBaseUrl(xml::elementText(child)); });
}

void DashMpdAdapter::convertBaseUrlElementToXml(std::shared_ptr<TiXmlElement> xml, Model model) {
    xml::appendTextChild(nonNull(xml), "BaseURL", nonNull(model).getBaseUrl());
}

void DashMpdAdapter::convertPeriodElementToXml(std::shared_ptr<TiXmlElement> xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    for (const auto& period : target.getPeriods())
        xml::appendChild(parent, DashPeriodAdapter().adaptToXmlElement(period));
}

}  // namespace yv::core::media::playlist::dash
