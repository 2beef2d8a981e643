#include "core/media/playlist/dash/adapters/DashSegmentAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashSegmentElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

DashSegmentElement::Ptr DashSegmentAdapter::adaptToModel(const TiXmlElement& xml) {
    validateInput(xml);
    auto model = std::make_shared<DashSegmentElement>(*xml::numberAttribute<long long>(xml, "d"), -1, 0);
    convertStartTimeAttributeToModel(xml, model);
    covertRepetitionAttributeToModel(xml, model);
    return model;
}

std::shared_ptr<TiXmlElement> DashSegmentAdapter::adaptToXmlElement(DashSegmentElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("S");
    convertStartTimeAttributeToXml(xml, element);
    convertDurationAttributeToXml(xml, element);
    convertRepetitionAttributeToXml(xml, element);
    return xml;
}

void DashSegmentAdapter::validateInput(const TiXmlElement& xml) {
    if (!xml::hasAttribute(xml, "d"))
        YV_THROW_LOGGED(nullptr, "Missing required attribute: d (duration) for element <S>");
}

void DashSegmentAdapter::validateInput(DashSegmentElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashSegmentElement pointer passed");
    if (element->getDuration() == -1)
        YV_THROW_LOGGED(nullptr, "Missing required attribute d (duration) for DashSegemnt");
}

void DashSegmentAdapter::convertStartTimeAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<long long>(xml, "t")) target.setStartTime(*v);
}

void DashSegmentAdapter::covertRepetitionAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::numberAttribute<int>(xml, "r")) target.setRepetitions(*v);
}

void DashSegmentAdapter::convertStartTimeAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "t", nonNull(model).getStartTime(), -1LL);
}

void DashSegmentAdapter::convertDurationAttributeToXml(Xml xml, Model model) {
    nonNull(xml).SetAttribute("d", utils::toString<long long>(nonNull(model).getDuration()));
}

void DashSegmentAdapter::convertRepetitionAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "r", nonNull(model).getRepetitions(), 0);
}

}  // namespace yv::core::media::playlist::dash
