#include "core/media/playlist/dash/DashAdaptationSetElement.h"

namespace yv::core::media::playlist::dash {

DashAdaptationSetElement::DashAdaptationSetElement() = default;

DashAdaptationSetElement::~DashAdaptationSetElement() = default;

// Copy assignment of a vector to itself leaves it as it is, so the self case needs no test.
void DashAdaptationSetElement::setAudioSampleRates(const std::vector<float>& v) {
    audioSampleRates = v;
}

void DashAdaptationSetElement::setAudioChannelConfigurations(
    const std::vector<DashAudioChannelConfigurationElement::Ptr>& v) {
    audioChannelConfigurations = v;
}

void DashAdaptationSetElement::setContentProtections(const std::vector<DashContentProtectionElement::Ptr>& v) {
    contentProtections = v;
}

void DashAdaptationSetElement::setRepresentations(const std::vector<DashRepresentationElement::Ptr>& v) {
    representations = v;
}

}  // namespace yv::core::media::playlist::dash
