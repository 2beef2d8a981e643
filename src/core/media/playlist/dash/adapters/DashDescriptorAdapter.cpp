#include "core/media/playlist/dash/adapters/DashDescriptorAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

DashDescriptorElement::Ptr DashDescriptorAdapter::adaptToModel(const TiXmlElement& xml) {
    const bool essential = xml.ValueStr() == DashDescriptorElement::Essential;
    if (!essential && xml.ValueStr() != DashDescriptorElement::Supplemental) {
        YV_THROW_LOGGED(nullptr, "<" + xml.ValueStr() + "> is no EssentialProperty or SupplementalProperty");
    }
    auto model = std::make_shared<DashDescriptorElement>(essential ? DashDescriptorElement::Essential
                                                                   : DashDescriptorElement::Supplemental);
    if (auto v = xml::textAttribute(xml, "schemeIdUri")) model->setSchemeIdUri(*v);
    if (auto v = xml::textAttribute(xml, "value")) model->setValue(*v);
    if (auto v = xml::textAttribute(xml, "id")) model->setId(*v);
    return model;
}

std::shared_ptr<TiXmlElement> DashDescriptorAdapter::adaptToXmlElement(DashDescriptorElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>(element->getKind());
    // A descriptor without its scheme still says that something is there, so it is always written.
    xml->SetAttribute("schemeIdUri", element->getSchemeIdUri());
    xml::setText(*xml, "value", element->getValue());
    xml::setText(*xml, "id", element->getId());
    return xml;
}

void DashDescriptorAdapter::validateInput(DashDescriptorElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashDescriptorElement pointer passed");
}

std::vector<DashDescriptorElement::Ptr> DashDescriptorAdapter::adaptChildrenToModel(const TiXmlElement& xml) {
    std::vector<DashDescriptorElement::Ptr> descriptors;
    for (const TiXmlNode* node = xml.FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        if (!child) continue;
        if (child->ValueStr() == DashDescriptorElement::Essential ||
            child->ValueStr() == DashDescriptorElement::Supplemental) {
            descriptors.push_back(adaptToModel(*child));
        }
    }
    return descriptors;
}

void DashDescriptorAdapter::adaptChildrenToXml(TiXmlElement& xml,
                                               const std::vector<DashDescriptorElement::Ptr>& descriptors) {
    for (const auto& descriptor : descriptors) xml::appendChild(xml, adaptToXmlElement(descriptor));
}

}  // namespace yv::core::media::playlist::dash
