/*
 * Defaulted construction and destruction: a new template has timescale 1, not marked as given.
 */
#include "core/media/playlist/dash/DashSegmentTemplateElement.h"

namespace yv::core::media::playlist::dash {

DashSegmentTemplateElement::DashSegmentTemplateElement() = default;

DashSegmentTemplateElement::~DashSegmentTemplateElement() = default;

}  // namespace yv::core::media::playlist::dash
