/*
 * Construction and destruction are both defaulted, so the members initialise and release
 * themselves with no extra step.
 */
#include "core/media/playlist/dash/DashAudioChannelConfigurationElement.h"

namespace yv::core::media::playlist::dash {

DashAudioChannelConfigurationElement::DashAudioChannelConfigurationElement() = default;

DashAudioChannelConfigurationElement::~DashAudioChannelConfigurationElement() = default;

}  // namespace yv::core::media::playlist::dash
