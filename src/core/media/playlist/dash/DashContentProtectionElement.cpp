/*
 * Adds no work at construction or destruction; both texts start empty and release themselves.
 */
#include "core/media/playlist/dash/DashContentProtectionElement.h"

namespace yv::core::media::playlist::dash {

DashContentProtectionElement::DashContentProtectionElement() = default;

DashContentProtectionElement::~DashContentProtectionElement() = default;

}  // namespace yv::core::media::playlist::dash
