/*
 * Converts the two attributes common to ContentProtection elements, schemeIdUri and value. The
 * "cenc" adapter builds on this code: it calls adaptToModel for the common part and inherits
 * adaptToXmlElement.
 */
#include "core/media/playlist/dash/adapters/DashContentProtectionAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashContentProtectionElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

// Gives a plain model even if the XML carries "cenc:default_KID"; that attribute is ignored here.
DashContentProtectionElement::Ptr DashContentProtectionAdapter::adaptToModel(const TiXmlElement& xml) {
    auto model = std::make_shared<DashContentProtectionElement>();
    convertSchemeIdUriAttributeToModel(xml, model);
    convertValueAttributeToModel(xml, model);
    return model;
}

// Writes the same two attributes for a derived model too. To keep a KID, pass the returned element
// to convertDefaultKidAttributeToXml afterwards.
std::shared_ptr<TiXmlElement> DashContentProtectionAdapter::adaptToXmlElement(
    DashContentProtectionElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("ContentProtection");
    convertSchemeIdUriAttributeToXml(xml, element);
    convertValueAttributeToXml(xml, element);
    return xml;
}

void DashContentProtectionAdapter::validateInput(DashContentProtectionElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashContentProtectionElement pointer passed");
}

void DashContentProtectionAdapter::convertSchemeIdUriAttributeToModel(const TiXmlElement& xml, Model model) {
    // Checked before the lookup, so that a null model is refused even when the attribute is
    // missing.
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "schemeIdUri")) target.setSchemeIdUri(*v);
}

void DashContentProtectionAdapter::convertValueAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "value")) target.setValue(*v);
}

void DashContentProtectionAdapter::convertSchemeIdUriAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "schemeIdUri", nonNull(model).getSchemeIdUri());
}

// Neither pointer is kept after the call; the attribute goes into the element that the caller
// shares.
void DashContentProtectionAdapter::convertValueAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "value", nonNull(model).getValue());
}

}  // namespace yv::core::media::playlist::dash
