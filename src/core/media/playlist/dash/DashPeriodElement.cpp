/*
 * Stores a copy of the caller's list, so later insertions into that vector do not reach the
 * Period.
 */
#include "core/media/playlist/dash/DashPeriodElement.h"

namespace yv::core::media::playlist::dash {

DashPeriodElement::DashPeriodElement() = default;

DashPeriodElement::~DashPeriodElement() = default;

void DashPeriodElement::setAdaptationSets(const std::vector<DashAdaptationSetElement::Ptr>& v) {
    adaptationSets = v;
}

}  // namespace yv::core::media::playlist::dash
