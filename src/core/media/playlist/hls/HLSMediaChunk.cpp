/*
 * Keeps the values given at construction and hands them back; nothing here changes them later.
 */
#include "core/media/playlist/hls/HLSMediaChunk.h"

#include <utility>

namespace yv::core::media::playlist::hls {

// Leaves the tags null, so HLSMediaTrack::makeSegmentTags writes this segment under the track's
// own key.
HLSMediaChunk::HLSMediaChunk(std::string chunkUrl, float seconds) : url(std::move(chunkUrl)), duration(seconds) {}

HLSMediaChunk::HLSMediaChunk(std::string chunkUrl, float seconds, SegmentTags::Ptr tags)
    : url(std::move(chunkUrl)), duration(seconds), segmentTags(std::move(tags)) {}

HLSMediaChunk::~HLSMediaChunk() = default;

// The reference is valid only while the chunk lives.
const std::string& HLSMediaChunk::getUrl() {
    return url;
}

float HLSMediaChunk::getDuration() {
    return duration;
}

}  // namespace yv::core::media::playlist::hls

namespace yv::core::media::playlist::hls {

// Shares the tags object rather than copying it.
SegmentTags::Ptr HLSMediaChunk::getSegmentTags() {
    return segmentTags;
}

}  // namespace yv::core::media::playlist::hls
