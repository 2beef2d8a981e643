/*
 * Sets the two values that have no setter, id and bandwidth; the rest keep their header defaults.
 */
#include "core/media/playlist/dash/DashRepresentationElement.h"

namespace yv::core::media::playlist::dash {

DashRepresentationElement::DashRepresentationElement(const std::string& id, int bandwidthValue)
    : identifier(id), bandwidth(bandwidthValue) {}

DashRepresentationElement::~DashRepresentationElement() = default;

}  // namespace yv::core::media::playlist::dash
