/*
 * Defaulted construction and destruction: a new object has empty texts and no Initialization.
 */
#include "core/media/playlist/dash/DashSegmentBaseElement.h"

namespace yv::core::media::playlist::dash {

DashSegmentBaseElement::DashSegmentBaseElement() = default;

DashSegmentBaseElement::~DashSegmentBaseElement() = default;

}  // namespace yv::core::media::playlist::dash
