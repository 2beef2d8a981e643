#include "core/media/playlist/dash/adapters/DashRepresentationAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashDescriptorAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentBaseAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentTemplateAdapter.h"
#include "core/media/playlist/dash/adapters/DashXml.h"
#include "core/utils/Url.h"

namespace yv::core::media::playlist::dash {

using Model = DashRepresentationElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

DashRepresentationElement::Ptr DashRepresentationAdapter::adaptToModel(const TiXmlElement& xml) {
    validateInput(xml);
    auto model = std::make_shared<DashRepresentationElement>(*xml::textAttribute(xml, "id"),
                                                             *xml::numberAttribute<int>(xml, "bandwidth"));
    convertWidthAttributeToModel(xml, model);
    convertHeightAttributeToModel(xml, model);
    convertSarAttributeToModel(xml, model);
    convertScanTypeAttributeToModel(xml, model);
    convertCodecsAttributeToModel(xml, model);
    convertMimeTypeAttributeToModel(xml, model);
    model->setDescriptors(DashDescriptorAdapter().adaptChildrenToModel(xml));
    convertBaseUrlElementToModel(xml, model);
    convertSegmentBaseElementToModel(xml, model);
    convertSegmentTemplateElementToModel(xml, model);
    convertUnreadAddressingElementToModel(xml, model);
    return model;
}

DashRepresentationElement::Ptr DashRepresentationAdapter::adaptToModel(const std::string& id, int bandwidth,
                                                                       const std::string& url) {
    auto model = std::make_shared<DashRepresentationElement>(id, bandwidth);
    setRepresentationBaseUrl(model, url);
    return model;
}

std::shared_ptr<TiXmlElement> DashRepresentationAdapter::adaptToXmlElement(DashRepresentationElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("Representation");
    convertIdAttributeToXml(xml, element);
    convertBandwidthAttributeToXml(xml, element);
    convertWidthAttributeToXml(xml, element);
    convertHeightAttributeToXml(xml, element);
    convertSarAttributeToXml(xml, element);
    convertCodecsAttributeToXml(xml, element);
    convertScanTypeAttributeToXml(xml, element);
    convertMimeTypeAttributeToXml(xml, element);
    DashDescriptorAdapter().adaptChildrenToXml(*xml, element->getDescriptors());
    convertBaseUrlElementToXml(xml, element);
    convertSegmentBaseElementToXml(xml, element);
    return xml;
}

void DashRepresentationAdapter::validateInput(const TiXmlElement& xml) {
    if (!xml::hasAttribute(xml, "id")) {
        YV_THROW_LOGGED(nullptr, "Missing required attribute: 'id' for element <Representation>");
    }
    if (!xml::hasAttribute(xml, "bandwidth")) {
        YV_THROW_LOGGED(nullptr, "Missing required attribute: 'bandwidth' for element <Representation>");
    }
}

void DashRepresentationAdapter::validateInput(DashRepresentationElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashRepresentationElement pointer passed");
    if (element->getIdentifier().empty()) {
        YV_THROW_LOGGED(nullptr, "Missing required attribute 'id'  in DashRepresentationElement");
    }
    if (element->getBandwidth() == -1) {
        YV_THROW_LOGGED(nullptr, "Missing required attribute 'bandwidth'  in DashRepresentationElement");
    }
}

void DashRepresentationAdapter::setRepresentationBaseUrl(DashRepresentationElement::Ptr element,
                                                         const std::string& url) {
    auto& target = nonNull(element);
    if (url.empty()) return;
    utils::Url parsed(url);
    target.setBaseUrl(parsed.host().empty() ? url : parsed.path());
}

void DashRepresentationAdapter::convertWidthAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "width")) target.setWidth(*v);
}

void DashRepresentationAdapter::convertHeightAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "height")) target.setHeight(*v);
}

void DashRepresentationAdapter::convertSarAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "sar")) target.setSar(*v);
}

void DashRepresentationAdapter::convertScanTypeAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "scanType")) target.setScanType(*v);
}

void DashRepresentationAdapter::convertCodecsAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "codecs")) target.setCodecs(*v);
}

void DashRepresentationAdapter::convertMimeTypeAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "mimeType")) target.setMimeType(*v);
}

void DashRepresentationAdapter::convertSegmentBaseElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "SegmentBase", [&](const TiXmlElement& child) {
        target.setSegmentBase(DashSegmentBaseAdapter().adaptToModel(child));
    });
}

void DashRepresentationAdapter::convertSegmentTemplateElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "SegmentTemplate", [&](const TiXmlElement& child) {
        target.setSegmentTemplate(DashSegmentTemplateAdapter().adaptInheritedToModel(child));
    });
}

void DashRepresentationAdapter::convertUnreadAddressingElementToModel(const TiXmlElement& xml, Model model) {
    nonNull(model).setUnreadAddressing(xml::firstChildNamed(xml, {"SegmentList"}));
}

void DashRepresentationAdapter::convertBaseUrlElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "BaseURL", [&](const TiXmlElement& child) { target.setBaseUrl(xml::elementText(child)); });
}

void DashRepresentationAdapter::convertIdAttributeToXml(Xml xml, Model model) {
    nonNull(xml).SetAttribute("id", nonNull(model).getIdentifier());
}

void DashRepresentationAdapter::convertBandwidthAttributeToXml(Xml xml, Model model) {
    nonNull(xml).SetAttribute("bandwidth", utils::toString<int>(nonNull(model).getBandwidth()));
}

void DashRepresentationAdapter::convertWidthAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "width", nonNull(model).getWidth(), -1);
}

void DashRepresentationAdapter::convertHeightAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "height", nonNull(model).getHeight(), -1);
}

void DashRepresentationAdapter::convertSarAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "sar", nonNull(model).getSar());
}

void DashRepresentationAdapter::convertCodecsAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "codecs", nonNull(model).getCodecs());
}

void DashRepresentationAdapter::convertScanTypeAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "scanType", nonNull(model).getScanType());
}

void DashRepresentationAdapter::convertMimeTypeAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "mimeType", nonNull(model).getMimeType());
}

void DashRepresentationAdapter::convertBaseUrlElementToXml(Xml xml, Model model) {
    auto& parent = nonNull(xml);
    const auto& source = nonNull(model);
    // An empty BaseURL names the base it stands beneath, so it is written as well.
    if (source.getBaseUrl().empty() && source.isBaseUrlGiven()) {
        parent.InsertEndChild(TiXmlElement("BaseURL"));
    } else {
        xml::appendTextChild(parent, "BaseURL", source.getBaseUrl());
    }
}

void DashRepresentationAdapter::convertSegmentBaseElementToXml(Xml xml, Model model) {
    auto& parent = nonNull(xml);
    if (auto segmentBase = nonNull(model).getSegmentBase()) {
        xml::appendChild(parent, DashSegmentBaseAdapter().adaptToXmlElement(segmentBase));
    }
}

}  // namespace yv::core::media::playlist::dash
