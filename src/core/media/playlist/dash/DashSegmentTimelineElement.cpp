/*
 * Setting the segments copies the pointers, so the caller's vector stays separate while both share
 * the same S entries.
 */
#include "core/media/playlist/dash/DashSegmentTimelineElement.h"

namespace yv::core::media::playlist::dash {

DashSegmentTimelineElement::DashSegmentTimelineElement() = default;

DashSegmentTimelineElement::~DashSegmentTimelineElement() = default;

void DashSegmentTimelineElement::setSegments(std::vector<DashSegmentElement::Ptr>& value) {
    segments = value;
}

}  // namespace yv::core::media::playlist::dash
