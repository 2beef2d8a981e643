/*
 * Keeps the kind as the bare pointer it was given, so that text must outlive the element, and
 * compares it by content rather than by address.
 */
#include "core/media/playlist/dash/DashDescriptorElement.h"

#include <cstring>

namespace yv::core::media::playlist::dash {

DashDescriptorElement::DashDescriptorElement(const char* descriptorKind) : kind(descriptorKind) {}

DashDescriptorElement::~DashDescriptorElement() = default;

bool DashDescriptorElement::isEssential() const {
    return std::strcmp(kind, Essential) == 0;
}

}  // namespace yv::core::media::playlist::dash
