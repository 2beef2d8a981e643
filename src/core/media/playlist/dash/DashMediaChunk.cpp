/*
 * Keeps a segment's URL and length from construction on; the reference from getUrl() is valid only
 * while the chunk lives.
 */
#include "core/media/playlist/dash/DashMediaChunk.h"

namespace yv::core::media::playlist::dash {

DashMediaChunk::DashMediaChunk(std::string chunkUrl, float seconds) : url(std::move(chunkUrl)), duration(seconds) {}

DashMediaChunk::~DashMediaChunk() = default;

const std::string& DashMediaChunk::getUrl() {
    return url;
}

float DashMediaChunk::getDuration() {
    return duration;
}

}  // namespace yv::core::media::playlist::dash
