#include "core/media/playlist/dash/adapters/DashSegmentAdapter.h"

#include <limits>

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashSegmentElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

namespace {

constexpr long long MaxTicks = std::numeric_limits<long long>::max();

// Notes the first number of the S that its field cannot hold.
void noteUnheld(DashSegmentElement& target, const TiXmlElement& xml, const char* name) {
    // The first note wins. The reading order is d, t, r, so when both d and r do not fit, the note
    // names d.
    if (target.getUnheldNumber().empty()) target.setUnheldNumber(xml::unheldNumber(xml, name));
}

}  // namespace

DashSegmentElement::Ptr DashSegmentAdapter::adaptToModel(const TiXmlElement& xml) {
    validateInput(xml);
    // The dereference relies on validateInput having thrown for an absent d.
    const auto d = *xml::integerAttribute(xml, "d");
    // A d of 9223372036854775808 is one above MaxTicks, so the duration becomes 0 and only the
    // note tells it from a real 0.
    const bool held = d.within(std::numeric_limits<long long>::min(), MaxTicks);
    auto model = std::make_shared<DashSegmentElement>(held ? d.value() : 0, -1, 0);
    if (!held) noteUnheld(*model, xml, "d");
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
    // A duration of -1 counts as absent, which lets convertDurationAttributeToXml write d without
    // a condition.
    if (element->getDuration() == -1)
        YV_THROW_LOGGED(nullptr, "Missing required attribute d (duration) for DashSegemnt");
}

void DashSegmentAdapter::convertStartTimeAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    const auto t = xml::integerAttribute(xml, "t");
    if (!t) return;
    if (t->within(std::numeric_limits<long long>::min(), MaxTicks)) {
        target.setStartTime(t->value());
    } else {
        noteUnheld(target, xml, "t");
    }
}

void DashSegmentAdapter::covertRepetitionAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    const auto r = xml::integerAttribute(xml, "r");
    if (!r) return;
    // The repetitions field is an int, narrower than the times. An r of -1 fits, while 2147483648
    // is noted and leaves the repetitions at 0.
    if (r->within(std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) {
        target.setRepetitions(static_cast<int>(r->value()));
    } else {
        noteUnheld(target, xml, "r");
    }
}

void DashSegmentAdapter::convertStartTimeAttributeToXml(Xml xml, Model model) {
    // Only -1 means absent, so a start time of 0 is written.
    xml::setNumber(nonNull(xml), "t", nonNull(model).getStartTime(), -1LL);
}

void DashSegmentAdapter::convertDurationAttributeToXml(Xml xml, Model model) {
    nonNull(xml).SetAttribute("d", utils::toString<long long>(nonNull(model).getDuration()));
}

void DashSegmentAdapter::convertRepetitionAttributeToXml(Xml xml, Model model) {
    // Dropping a 0 loses nothing, because an absent r is read back as 0.
    xml::setNumber(nonNull(xml), "r", nonNull(model).getRepetitions(), 0);
}

}  // namespace yv::core::media::playlist::dash
