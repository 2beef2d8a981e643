#include "core/media/playlist/dash/adapters/DashRepresentationAdapter.h"

#include "core/YVException.h"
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
    convertBaseUrlElementToModel(xml, model);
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
    convertBaseUrlElementToXml(xml, element);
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
    if (url.empty()) return;
    utils::Url parsed(url);
    element->setBaseUrl(parsed.host().empty() ? url : parsed.path());
}

void DashRepresentationAdapter::convertWidthAttributeToModel(const TiXmlElement& xml, Model model) {
    if (auto v = xml::numberAttribute<int>(xml, "width")) model->setWidth(*v);
}

void DashRepresentationAdapter::convertHeightAttributeToModel(const TiXmlElement& xml, Model model) {
    if (auto v = xml::numberAttribute<int>(xml, "height")) model->setHeight(*v);
}

void DashRepresentationAdapter::convertSarAttributeToModel(const TiXmlElement& xml, Model model) {
    if (auto v = xml::textAttribute(xml, "sar")) model->setSar(*v);
}

void DashRepresentationAdapter::convertScanTypeAttributeToModel(const TiXmlElement& xml, Model model) {
    if (auto v = xml::textAttribute(xml, "scanType")) model->setScanType(*v);
}

void DashRepresentationAdapter::convertCodecsAttributeToModel(const TiXmlElement& xml, Model model) {
    if (auto v = xml::textAttribute(xml, "codecs")) model->setCodecs(*v);
}

void DashRepresentationAdapter::convertMimeTypeAttributeToModel(const TiXmlElement& xml, Model model) {
    if (auto v = xml::textAttribute(xml, "mimeType")) model->setMimeType(*v);
}

void DashRepresentationAdapter::convertUnreadAddressingElementToModel(const TiXmlElement& xml, Model model) {
    model->setUnreadAddressing(xml::firstChildNamed(xml, {"SegmentTemplate", "SegmentList"}));
}

void DashRepresentationAdapter::convertBaseUrlElementToModel(const TiXmlElement& xml, Model model) {
    xml::forEachChild(xml, "BaseURL", [&](const TiXmlElement& child) { model->setBaseUrl(xml::elementText(child)); });
}

void DashRepresentationAdapter::convertIdAttributeToXml(Xml xml, Model model) {
    xml->SetAttribute("id", model->getIdentifier());
}

void DashRepresentationAdapter::convertBandwidthAttributeToXml(Xml xml, Model model) {
    xml->SetAttribute("bandwidth", utils::toString<int>(model->getBandwidth()));
}

void DashRepresentationAdapter::convertWidthAttributeToXml(Xml xml, Model model) {
    xml::setNumber(*xml, "width", model->getWidth(), -1);
}

void DashRepresentationAdapter::convertHeightAttributeToXml(Xml xml, Model model) {
    xml::setNumber(*xml, "height", model->getHeight(), -1);
}

void DashRepresentationAdapter::convertSarAttributeToXml(Xml xml, Model model) {
    xml::setText(*xml, "sar", model->getSar());
}

void DashRepresentationAdapter::convertCodecsAttributeToXml(Xml xml, Model model) {
    xml::setText(*xml, "codecs", model->getCodecs());
}

void DashRepresentationAdapter::convertScanTypeAttributeToXml(Xml xml, Model model) {
    xml::setText(*xml, "scanType", model->getScanType());
}

void DashRepresentationAdapter::convertMimeTypeAttributeToXml(Xml xml, Model model) {
    xml::setText(*xml, "mimeType", model->getMimeType());
}

void DashRepresentationAdapter::convertBaseUrlElementToXml(Xml xml, Model model) {
    xml::appendTextChild(*xml, "BaseURL", model->getBaseUrl());
}

}  // namespace yv::core::media::playlist::dash
