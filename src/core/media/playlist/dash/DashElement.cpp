/*
 * Gives the element base its defaulted constructor and virtual destructor.
 */
#include "core/media/playlist/dash/DashElement.h"

namespace yv::core::media::playlist::dash {

DashElement::DashElement() = default;

DashElement::~DashElement() = default;

}  // namespace yv::core::media::playlist::dash
