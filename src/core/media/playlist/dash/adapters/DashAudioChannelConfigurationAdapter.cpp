/*
 * Converts an AudioChannelConfiguration by running one small converter per attribute, in both
 * directions. Reading starts from a default model and overwrites only what the XML states; writing
 * starts from an empty element and copies both values out of the model.
 */
#include "core/media/playlist/dash/adapters/DashAudioChannelConfigurationAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashAudioChannelConfigurationElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

DashAudioChannelConfigurationElement::Ptr DashAudioChannelConfigurationAdapter::adaptToModel(const TiXmlElement& xml) {
    auto model = std::make_shared<DashAudioChannelConfigurationElement>();
    convertSchemeIdUriAttributeToModel(xml, model);
    convertValueAttributeToModel(xml, model);
    return model;
}

std::shared_ptr<TiXmlElement> DashAudioChannelConfigurationAdapter::adaptToXmlElement(Model element) {
    // Runs before the element is created, so a null model is refused in the words below and not in
    // those of nonNull.
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("AudioChannelConfiguration");
    convertSchemeIdUriAttributeToXml(xml, element);
    convertValueAttributeToXml(xml, element);
    return xml;
}

void DashAudioChannelConfigurationAdapter::validateInput(Model element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashAudioChannelConfigurationElement passed");
}

void DashAudioChannelConfigurationAdapter::convertSchemeIdUriAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    // A missing attribute leaves the model's present value alone. The name before :: is looked up
    // as a namespace, so the parameter xml does not get in the way.
    if (auto v = xml::textAttribute(xml, "schemeIdUri")) target.setSchemeIdUri(*v);
}

void DashAudioChannelConfigurationAdapter::convertValueAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "value")) target.setValue(*v);
}

void DashAudioChannelConfigurationAdapter::convertSchemeIdUriAttributeToXml(Xml xml, Model model) {
    // The order in which arguments are evaluated is unspecified: if both pointers are null, the
    // message may name either class.
    xml::setText(nonNull(xml), "schemeIdUri", nonNull(model).getSchemeIdUri());
}

void DashAudioChannelConfigurationAdapter::convertValueAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "value", nonNull(model).getValue());
}

}  // namespace yv::core::media::playlist::dash
