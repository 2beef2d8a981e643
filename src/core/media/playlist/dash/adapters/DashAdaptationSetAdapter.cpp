#include "core/media/playlist/dash/adapters/DashAdaptationSetAdapter.h"

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/DashCencContentProtectionElement.h"
#include "core/media/playlist/dash/adapters/DashAudioChannelConfigurationAdapter.h"
#include "core/media/playlist/dash/adapters/DashCencContentProtectionAdapter.h"
#include "core/media/playlist/dash/adapters/DashContentProtectionAdapter.h"
#include "core/media/playlist/dash/adapters/DashDescriptorAdapter.h"
#include "core/media/playlist/dash/adapters/DashRepresentationAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentBaseAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentTemplateAdapter.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashAdaptationSetElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

DashAdaptationSetElement::Ptr DashAdaptationSetAdapter::adaptToModel(const TiXmlElement& xml) {
    auto model = std::make_shared<DashAdaptationSetElement>();
    convertGroupAttributeToModel(xml, model);
    convertContentTypeAttributeToModel(xml, model);
    convertLanguageAttributeToModel(xml, model);
    convertParAttributeToModel(xml, model);
    convertMinBandwidthAttributeToModel(xml, model);
    convertMaxBandwidthAttributeToModel(xml, model);
    convertMinWidthAttributeToModel(xml, model);
    convertMaxWidthAttributeToModel(xml, model);
    convertMinHeightAttributeToModel(xml, model);
    convertMaxHeightAttributeToModel(xml, model);
    convertSegmentAlignmentAttributeToModel(xml, model);
    convertAudioSampleRateAttributeToModel(xml, model);
    convertMimeTypeAttributeToModel(xml, model);
    convertCodecsAttributeToModel(xml, model);
    convertStartWithSapAttributeToModel(xml, model);
    convertAudioChannelConfigurationElementToModel(xml, model);
    convertContentProtectionElementToModel(xml, model);
    model->setDescriptors(DashDescriptorAdapter().adaptChildrenToModel(xml));
    convertBaseUrlElementToModel(xml, model);
    convertSegmentBaseElementToModel(xml, model);
    convertSegmentTemplateElementToModel(xml, model);
    convertUnreadAddressingElementToModel(xml, model);
    convertRepresentationElementToModel(xml, model);
    return model;
}

DashAdaptationSetElement::Ptr DashAdaptationSetAdapter::adaptToModel(const std::string& id, const std::string& language,
                                                                     const int bitrate, const std::string& url) {
    auto model = std::make_shared<DashAdaptationSetElement>();
    YV_LOG_DEBUG(nullptr, "Create Representation for subtitle url %s", url.c_str());
    const std::string group = utils::toString<int>(bitrate);
    auto representation = DashRepresentationAdapter().adaptToModel(id, bitrate, url);
    model->setGroup(group);
    model->setLanguage(language);
    model->setContentType("text");
    model->setMimeType("text/vtt");
    model->setRepresentations({representation});
    return model;
}

std::shared_ptr<TiXmlElement> DashAdaptationSetAdapter::adaptToXmlElement(DashAdaptationSetElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("AdaptationSet");
    convertGroupAttributeToXml(xml, element);
    convertContentTypeAttributeToXml(xml, element);
    convertLanguageAttributeToXml(xml, element);
    convertParAttributeToXml(xml, element);
    convertMinWidthAttributeToXml(xml, element);
    convertMaxWidthAttributeToXml(xml, element);
    convertSegmentAlignmentAttributeToXml(xml, element);
    convertAudioSampleRateAttributeToXml(xml, element);
    convertMimeTypeAttributeToXml(xml, element);
    convertCodecsAttributeToXml(xml, element);
    convertMinBandwidthAttributeToXml(xml, element);
    convertMaxBandwidthAttributeToXml(xml, element);
    convertMinHeightAttributeToXml(xml, element);
    convertMaxHeightAttributeToXml(xml, element);
    convertStartWithSapAttributeToXml(xml, element);
    convertAudioChannelConfigurationElementToXml(xml, element);
    convertContentProtectionElementToXml(xml, element);
    DashDescriptorAdapter().adaptChildrenToXml(*xml, element->getDescriptors());
    convertBaseUrlElementToXml(xml, element);
    convertSegmentBaseElementToXml(xml, element);
    convertSegmentTemplateElementToXml(xml, element);
    convertRepresentationElementToXml(xml, element);
    return xml;
}

void DashAdaptationSetAdapter::validateInput(DashAdaptationSetElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashAdaptationSetElement pointer passed");
}

void DashAdaptationSetAdapter::convertGroupAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "group")) target.setGroup(*v);
}

void DashAdaptationSetAdapter::convertContentTypeAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "contentType")) target.setContentType(*v);
}

void DashAdaptationSetAdapter::convertLanguageAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "lang")) target.setLanguage(*v);
}

void DashAdaptationSetAdapter::convertParAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "par")) target.setPar(*v);
}

void DashAdaptationSetAdapter::convertMinBandwidthAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<long>(xml, "minBandwidth")) target.setMinBandwidth(*v);
}

void DashAdaptationSetAdapter::convertMaxBandwidthAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<long>(xml, "maxBandwidth")) target.setMaxBandwidth(*v);
}

void DashAdaptationSetAdapter::convertMinWidthAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "minWidth")) target.setMinWidth(*v);
}

void DashAdaptationSetAdapter::convertMaxWidthAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "maxWidth")) target.setMaxWidth(*v);
}

void DashAdaptationSetAdapter::convertMinHeightAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "minHeight")) target.setMinHeight(*v);
}

void DashAdaptationSetAdapter::convertMaxHeightAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "maxHeight")) target.setMaxHeight(*v);
}

void DashAdaptationSetAdapter::convertSegmentAlignmentAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "segmentAlignment")) target.setSegmentAligntment(*v == "true");
}

void DashAdaptationSetAdapter::convertAudioSampleRateAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    auto text = xml::textAttribute(xml, "audioSamplingRate");
    if (!text) return;
    std::vector<float> rates;
    for (const auto& piece : utils::splitString(*text, ' ')) rates.push_back(utils::stringToType<float>(piece));
    target.setAudioSampleRates(rates);
}

void DashAdaptationSetAdapter::convertMimeTypeAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "mimeType")) target.setMimeType(*v);
}

void DashAdaptationSetAdapter::convertCodecsAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "codecs")) target.setCodecs(*v);
}

void DashAdaptationSetAdapter::convertStartWithSapAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "startWithSAP")) target.setStartWithSAP(*v);
}

void DashAdaptationSetAdapter::convertAudioChannelConfigurationElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    std::vector<DashAudioChannelConfigurationElement::Ptr> list;
    xml::forEachChild(xml, "AudioChannelConfiguration", [&](const TiXmlElement& child) {
        list.push_back(DashAudioChannelConfigurationAdapter().adaptToModel(child));
    });
    target.setAudioChannelConfigurations(list);
}

void DashAdaptationSetAdapter::convertContentProtectionElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    std::vector<DashContentProtectionElement::Ptr> list;
    xml::forEachChild(xml, "ContentProtection", [&](const TiXmlElement& child) {
        if (xml::hasAttribute(child, "cenc:default_KID")) {
            list.push_back(DashCencContentProtectionAdapter().adaptToModel(child));
        } else {
            list.push_back(DashContentProtectionAdapter().adaptToModel(child));
        }
    });
    target.setContentProtections(list);
}

void DashAdaptationSetAdapter::convertSegmentTemplateElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "SegmentTemplate", [&](const TiXmlElement& child) {
        target.setSegmentTemplate(DashSegmentTemplateAdapter().adaptToModel(child));
    });
}

void DashAdaptationSetAdapter::convertSegmentBaseElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "SegmentBase", [&](const TiXmlElement& child) {
        target.setSegmentBase(DashSegmentBaseAdapter().adaptToModel(child));
    });
}

void DashAdaptationSetAdapter::convertBaseUrlElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "BaseURL", [&](const TiXmlElement& child) { target.setBaseUrl(xml::elementText(child)); });
}

void DashAdaptationSetAdapter::convertUnreadAddressingElementToModel(const TiXmlElement& xml, Model model) {
    nonNull(model).setUnreadAddressing(xml::firstChildNamed(xml, {"SegmentList"}));
}

void DashAdaptationSetAdapter::convertRepresentationElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    std::vector<DashRepresentationElement::Ptr> list;
    DashRepresentationAdapter adapter;
    xml::forEachChild(xml, "Representation",
                      [&](const TiXmlElement& child) { list.push_back(adapter.adaptToModel(child)); });
    target.setRepresentations(list);
}

void DashAdaptationSetAdapter::convertGroupAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "group", nonNull(model).getGroup());
}

void DashAdaptationSetAdapter::convertContentTypeAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "contentType", nonNull(model).getContentType());
}

void DashAdaptationSetAdapter::convertLanguageAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "lang", nonNull(model).getLanguage());
}

void DashAdaptationSetAdapter::convertParAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "par", nonNull(model).getPar());
}

void DashAdaptationSetAdapter::convertMinWidthAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "minWidth", nonNull(model).getMinWidth(), -1);
}

void DashAdaptationSetAdapter::convertMaxWidthAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "maxWidth", nonNull(model).getMaxWidth(), -1);
}

void DashAdaptationSetAdapter::convertSegmentAlignmentAttributeToXml(Xml xml, Model model) {
    nonNull(xml).SetAttribute("segmentAlignment", nonNull(model).getSegmentAligntment() ? "true" : "false");
}

void DashAdaptationSetAdapter::convertAudioSampleRateAttributeToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    std::string joined;
    for (float rate : target.getAudioSampleRates()) {
        if (!joined.empty()) joined += ' ';
        joined += utils::toString<float>(rate);
    }
    xml::setText(parent, "audioSamplingRate", joined);
}

void DashAdaptationSetAdapter::convertMimeTypeAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "mimeType", nonNull(model).getMimeType());
}

void DashAdaptationSetAdapter::convertCodecsAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "codecs", nonNull(model).getCodecs());
}

void DashAdaptationSetAdapter::convertMinBandwidthAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "minBandwidth", nonNull(model).getMinBandwidth(), -1L);
}

void DashAdaptationSetAdapter::convertMaxBandwidthAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "maxBandwidth", nonNull(model).getMaxBandwidth(), -1L);
}

void DashAdaptationSetAdapter::convertMinHeightAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "minHeight", nonNull(model).getMinHeight(), -1);
}

void DashAdaptationSetAdapter::convertMaxHeightAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "maxHeight", nonNull(model).getMaxHeight(), -1);
}

void DashAdaptationSetAdapter::convertStartWithSapAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "startWithSAP", nonNull(model).getStartWithSAP(), -1);
}

void DashAdaptationSetAdapter::convertAudioChannelConfigurationElementToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    DashAudioChannelConfigurationAdapter adapter;
    for (const auto& entry : target.getAudioChannelConfigurations())
        xml::appendChild(parent, adapter.adaptToXmlElement(entry));
}

void DashAdaptationSetAdapter::convertContentProtectionElementToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    DashContentProtectionAdapter adapter;
    for (const auto& entry : target.getContentProtections()) {
        auto child = adapter.adaptToXmlElement(entry);
        if (auto cenc = std::dynamic_pointer_cast<DashCencContentProtectionElement>(entry)) {
            DashCencContentProtectionAdapter().convertDefaultKidAttributeToXml(child, cenc);
        }
        xml::appendChild(parent, child);
    }
}

void DashAdaptationSetAdapter::convertBaseUrlElementToXml(Xml xml, Model model) {
    xml::appendTextChild(nonNull(xml), "BaseURL", nonNull(model).getBaseUrl());
}

void DashAdaptationSetAdapter::convertSegmentBaseElementToXml(Xml xml, Model model) {
    auto& parent = nonNull(xml);
    if (auto segmentBase = nonNull(model).getSegmentBase()) {
        xml::appendChild(parent, DashSegmentBaseAdapter().adaptToXmlElement(segmentBase));
    }
}

void DashAdaptationSetAdapter::convertSegmentTemplateElementToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    if (auto segmentTemplate = target.getSegmentTemplate()) {
        xml::appendChild(parent, DashSegmentTemplateAdapter().adaptToXmlElement(segmentTemplate));
    }
}

void DashAdaptationSetAdapter::convertRepresentationElementToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    DashRepresentationAdapter adapter;
    for (const auto& entry : target.getRepresentations()) xml::appendChild(parent, adapter.adaptToXmlElement(entry));
}

}  // namespace yv::core::media::playlist::dash
