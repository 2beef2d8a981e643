/*
 * Stores the three numbers unchecked; the initializers follow member order, start time before
 * duration, unlike the parameters.
 */
#include "core/media/playlist/dash/DashSegmentElement.h"

namespace yv::core::media::playlist::dash {

DashSegmentElement::DashSegmentElement(long long d, long long t, int r) : startTime(t), duration(d), repetitions(r) {}

DashSegmentElement::~DashSegmentElement() = default;

}  // namespace yv::core::media::playlist::dash
