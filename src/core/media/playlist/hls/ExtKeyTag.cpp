#include "core/media/playlist/hls/ExtKeyTag.h"

namespace yv::core::media::playlist::hls {

ExtKeyTag::ExtKeyTag() = default;

ExtKeyTag::~ExtKeyTag() = default;

const std::string& ExtKeyTag::getUri() const {
    return uri;
}

void ExtKeyTag::setUri(const std::string& keyUri) {
    uri = keyUri;
}

const std::string& ExtKeyTag::getMethod() const {
    return method;
}

void ExtKeyTag::setMethod(const std::string& keyMethod) {
    method = keyMethod;
}

}  // namespace yv::core::media::playlist::hls
