#include "core/media/playlist/hls/HLSMediaChunk.h"

#include <utility>

namespace yv::core::media::playlist::hls {

HLSMediaChunk::HLSMediaChunk(std::string chunkUrl, float seconds) : url(std::move(chunkUrl)), duration(seconds) {}

HLSMediaChunk::~HLSMediaChunk() = default;

const std::string& HLSMediaChunk::getUrl() {
    return url;
}

float HLSMediaChunk::getDuration() {
    return duration;
}

}  // namespace yv::core::media::playlist::hls
