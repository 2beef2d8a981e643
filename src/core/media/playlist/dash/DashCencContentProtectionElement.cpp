/*
 * Copies the key identifier as given, without checking its form, so an empty text is accepted as
 * well.
 */
#include "core/media/playlist/dash/DashCencContentProtectionElement.h"

namespace yv::core::media::playlist::dash {

DashCencContentProtectionElement::DashCencContentProtectionElement(const std::string& kid) : defaultKid(kid) {}

DashCencContentProtectionElement::~DashCencContentProtectionElement() = default;

}  // namespace yv::core::media::playlist::dash
