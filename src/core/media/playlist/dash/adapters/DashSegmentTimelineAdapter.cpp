/*
 * Turns a SegmentTimeline into a list of segment models and back, handing each S to
 * DashSegmentAdapter. Document order is kept both ways, and it carries meaning: in DASH an S
 * without t starts where the one before it ends. Repetitions are not unrolled, so one S gives one
 * model.
 */
#include "core/media/playlist/dash/adapters/DashSegmentTimelineAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashSegmentAdapter.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

DashSegmentTimelineElement::Ptr DashSegmentTimelineAdapter::adaptToModel(const TiXmlElement& node) {
    // Nothing is checked on reading: a timeline without any S gives a model with an empty list.
    auto model = std::make_shared<DashSegmentTimelineElement>();
    convertSegmentElementToModel(node, model);
    return model;
}

std::shared_ptr<TiXmlElement> DashSegmentTimelineAdapter::adaptToXmlElement(DashSegmentTimelineElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("SegmentTimeline");
    convertSegmentElementToXml(xml, element);
    return xml;
}

void DashSegmentTimelineAdapter::validateInput(DashSegmentTimelineElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashSegmentTimelineElement pointer passed");
}

void DashSegmentTimelineAdapter::convertSegmentElementToModel(const TiXmlElement& xml,
                                                              DashSegmentTimelineElement::Ptr model) {
    auto& target = nonNull(model);
    std::vector<DashSegmentElement::Ptr> segments;
    DashSegmentAdapter adapter;
    xml::forEachChild(xml, "S", [&](const TiXmlElement& child) { segments.push_back(adapter.adaptToModel(child)); });
    // The list is handed over once, after the loop, so an S that throws leaves the target's
    // segments as they were.
    target.setSegments(segments);
}

void DashSegmentTimelineAdapter::convertSegmentElementToXml(std::shared_ptr<TiXmlElement> xml,
                                                            DashSegmentTimelineElement::Ptr model) {
    auto& target = nonNull(model);
    auto& parent = nonNull(xml);
    DashSegmentAdapter adapter;
    // A null segment or one with a duration of -1 makes the adapter throw, which ends the writing.
    for (const auto& segment : target.getSegments()) xml::appendChild(parent, adapter.adaptToXmlElement(segment));
}

}  // namespace yv::core::media::playlist::dash
