/*
 * Converts a SegmentTemplate between XML and its model, with one method for each attribute or
 * child in each direction and the timeline handed on to its own adapter. The strict reader demands
 * a timeline or a duration, while the inherited reader skips that check and does all the rest.
 * Numbers are range-checked before they are stored, and the first that does not fit is noted in
 * the model. The initialization template can come from an attribute or from a child element, and a
 * flag in the model remembers which, so that writing restores the same form.
 */
#include "core/media/playlist/dash/adapters/DashSegmentTemplateAdapter.h"

#include <limits>
#include <optional>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashSegmentTimelineAdapter.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashSegmentTemplateElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

// Only the check sets this reader apart from the inherited one. A further attribute belongs in
// adaptInheritedToModel, where both readers get it.
DashSegmentTemplateElement::Ptr DashSegmentTemplateAdapter::adaptToModel(const TiXmlElement& xml) {
    validateInput(xml);
    return adaptInheritedToModel(xml);
}

DashSegmentTemplateElement::Ptr DashSegmentTemplateAdapter::adaptInheritedToModel(const TiXmlElement& xml) {
    auto model = std::make_shared<DashSegmentTemplateElement>();
    // The order of these calls decides which number is noted when several do not fit: timescale,
    // startNumber, endNumber, duration, presentationTimeOffset. If startNumber and duration are
    // both too large, the note names startNumber.
    convertTimeScaleAttributeToModel(xml, model);
    convertInitializationAttributeToModel(xml, model);
    convertMediaAttributeToModel(xml, model);
    convertStartNumberAttributeToModel(xml, model);
    convertEndNumberAttributeToModel(xml, model);
    convertDurationAttributeToModel(xml, model);
    convertPresentationTimeOffsetAttributeToModel(xml, model);
    convertInitializationElementToModel(xml, model);
    convertTimelineElementToModel(xml, model);
    return model;
}

std::shared_ptr<TiXmlElement> DashSegmentTemplateAdapter::adaptToXmlElement(DashSegmentTemplateElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("SegmentTemplate");
    convertTimeScaleAttributeToXml(xml, element);
    convertInitializationAttributeToXml(xml, element);
    convertMediaAttributeToXml(xml, element);
    convertStartNumberAttributeToXml(xml, element);
    convertEndNumberAttributeToXml(xml, element);
    convertDurationAttributeToXml(xml, element);
    convertPresentationTimeOffsetAttributeToXml(xml, element);
    // Children are appended, so the call order is the order in the output: Initialization before
    // SegmentTimeline, as the DASH schema has them.
    convertInitializationElementToXml(xml, element);
    convertTimelineElementToXml(xml, element);
    return xml;
}

void DashSegmentTemplateAdapter::validateInput(const TiXmlElement& xml) {
    // The timeline is looked for by name among the child elements, so a comment in front of it
    // does not hide it.
    bool timelinePresent = false;
    xml::forEachChild(xml, "SegmentTimeline", [&](const TiXmlElement&) { timelinePresent = true; });
    // Only the presence of the attribute counts here. Its value is judged later, by wideNumber.
    const bool durationPresent = xml::hasAttribute(xml, "duration");
    YV_LOG_DEBUG(nullptr, "isTimeLinePreset = %d isDurationPresent = %d", timelinePresent ? 1 : 0,
                 durationPresent ? 1 : 0);
    // A timeline is enough by itself, so a missing duration matters only below this line.
    if (timelinePresent) return;
    YV_LOG_DEBUG(nullptr, "Missing <SegmentTimeline> in xmlElement");
    if (!durationPresent) {
        YV_THROW_LOGGED(nullptr, "Both SegmentTimeline and Duration are NOT present, either one is required");
    }
}

void DashSegmentTemplateAdapter::validateInput(DashSegmentTemplateElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashSegmentTemplateElement pointer passed");
}

namespace {

// The largest timescale held: the all-ones value stands for an absent one.
constexpr unsigned long long MaxTimescale = DashSegmentTemplateElement::AbsentTimescale - 1ull;

// Notes the first number of the template that its field cannot hold.
void noteUnheld(DashSegmentTemplateElement& target, const TiXmlElement& xml, const char* name) {
    if (target.getUnheldNumber().empty()) target.setUnheldNumber(xml::unheldNumber(xml, name));
}

// A 64-bit number of the template: held when it fits, noted when it does not.
std::optional<long long> wideNumber(DashSegmentTemplateElement& target, const TiXmlElement& xml, const char* name) {
    // An empty result means either absent or out of range. The callers treat both alike and leave
    // the field as it was, since the note already records the second case.
    const auto number = xml::integerAttribute(xml, name);
    if (!number) return std::nullopt;
    // Has to come before value(), which holds only within this range. A startNumber of
    // 9223372036854775807 is returned, while 9223372036854775808 is noted and not returned.
    if (!number->within(std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max())) {
        noteUnheld(target, xml, name);
        return std::nullopt;
    }
    return number->value();
}

}  // namespace

void DashSegmentTemplateAdapter::convertTimeScaleAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    const auto number = xml::integerAttribute(xml, "timescale");
    if (!number) return;
    // This overload of within refuses every number with a minus sign, so the magnitude alone is
    // the value. The largest timescale that passes is 4294967294, because 4294967295 would read as
    // absent.
    if (number->within(MaxTimescale)) {
        target.setTimescale(static_cast<unsigned int>(number->magnitude));
    } else if (number->negative) {
        // Kept as the 32-bit text-to-number conversion stores it, and noted, so that the manifest is refused.
        const int clamped = number->within(std::numeric_limits<int>::min(), 0) ? static_cast<int>(number->value())
                                                                               : std::numeric_limits<int>::min();
        // The cast wraps modulo 2^32: -5 is stored as 4294967291, and anything below -2147483648
        // as 2147483648.
        target.setTimescale(static_cast<unsigned int>(clamped));
        noteUnheld(target, xml, "timescale");
    } else {
        // Too large a timescale leaves the field as the model was made, so only the note tells it
        // from an absent one.
        noteUnheld(target, xml, "timescale");
    }
}

void DashSegmentTemplateAdapter::convertInitializationAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "initialization")) target.setInitializationTemplate(*v);
}

void DashSegmentTemplateAdapter::convertMediaAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = xml::textAttribute(xml, "media")) target.setMediaTemplate(*v);
}

void DashSegmentTemplateAdapter::convertStartNumberAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = wideNumber(target, xml, "startNumber")) target.setStartNumber(*v);
}

void DashSegmentTemplateAdapter::convertEndNumberAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = wideNumber(target, xml, "endNumber")) target.setEndNumber(*v);
}

void DashSegmentTemplateAdapter::convertInitializationElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    // The attribute takes precedence over the child. The test looks at the XML and not at the
    // model, so an empty attribute also hides the child, and the result does not depend on which
    // of the two converters runs first.
    if (xml::hasAttribute(xml, "initialization")) return;
    xml::forEachChild(xml, "Initialization", [&](const TiXmlElement& child) {
        // With several children each one overwrites all three fields, so they describe the last
        // child: a range on an earlier one is forgotten. A child without a sourceURL sets the flag
        // with an empty template, which the writer leaves out.
        target.setInitializationTemplate(xml::textAttribute(child, "sourceURL").value_or(""));
        target.setInitializationUrl(true);
        // A range names a part of the file, which a whole fetch of it does not give.
        target.setUnreadForm(xml::hasAttribute(child, "range") ? "an Initialization with a range" : "");
    });
}

void DashSegmentTemplateAdapter::convertDurationAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = wideNumber(target, xml, "duration")) target.setDuration(*v);
}

void DashSegmentTemplateAdapter::convertPresentationTimeOffsetAttributeToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    if (auto v = wideNumber(target, xml, "presentationTimeOffset")) target.setPresentationTimeOffset(*v);
}

void DashSegmentTemplateAdapter::convertTimelineElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "SegmentTimeline", [&](const TiXmlElement& child) {
        // An S without d throws out of this call and ends the reading of the whole template. With
        // several timelines the last one is kept.
        target.setTimeline(DashSegmentTimelineAdapter().adaptToModel(child));
    });
}

void DashSegmentTemplateAdapter::convertTimeScaleAttributeToXml(Xml xml, Model model) {
    // The absent value is the unsigned all-ones one, not the -1 of the other numbers. A timescale
    // of 0 or 1 is written as it stands.
    xml::setNumber(nonNull(xml), "timescale", nonNull(model).getTimescale(),
                   DashSegmentTemplateElement::AbsentTimescale);
}

void DashSegmentTemplateAdapter::convertInitializationAttributeToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    // The flag splits the work between this method and convertInitializationElementToXml, so the
    // template is written as an attribute or as a child, never as both.
    if (!target.isInitializationUrl()) xml::setText(nonNull(xml), "initialization", target.getInitializationTemplate());
}

void DashSegmentTemplateAdapter::convertInitializationElementToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    if (!target.isInitializationUrl() || target.getInitializationTemplate().empty()) return;
    TiXmlElement initialization("Initialization");
    initialization.SetAttribute("sourceURL", target.getInitializationTemplate());
    nonNull(xml).InsertEndChild(initialization);
}

void DashSegmentTemplateAdapter::convertMediaAttributeToXml(Xml xml, Model model) {
    xml::setText(nonNull(xml), "media", nonNull(model).getMediaTemplate());
}

void DashSegmentTemplateAdapter::convertStartNumberAttributeToXml(Xml xml, Model model) {
    // setNumber takes the value and its absent mark as one type T, so the mark must be a long long
    // too. A plain -1 would be an int, and T could not be deduced.
    xml::setNumber(nonNull(xml), "startNumber", nonNull(model).getStartNumber(), -1LL);
}

void DashSegmentTemplateAdapter::convertEndNumberAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "endNumber", nonNull(model).getEndNumber(), -1LL);
}

void DashSegmentTemplateAdapter::convertDurationAttributeToXml(Xml xml, Model model) {
    xml::setNumber(nonNull(xml), "duration", nonNull(model).getDuration(), -1LL);
}

void DashSegmentTemplateAdapter::convertPresentationTimeOffsetAttributeToXml(Xml xml, Model model) {
    // An offset of 0 is written, because only -1 stands for an absent one.
    xml::setNumber(nonNull(xml), "presentationTimeOffset", nonNull(model).getPresentationTimeOffset(), -1LL);
}

void DashSegmentTemplateAdapter::convertTimelineElementToXml(Xml xml, Model model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    auto timeline = target.getTimeline();
    // A template may have just a duration, so a null timeline is normal here. It must not go
    // further, because the timeline adapter throws on null.
    if (!timeline) return;
    YV_LOG_DEBUG(nullptr, "convertTimelineElementToXml");
    xml::appendChild(parent, DashSegmentTimelineAdapter().adaptToXmlElement(timeline));
}

}  // namespace yv::core::media::playlist::dash
