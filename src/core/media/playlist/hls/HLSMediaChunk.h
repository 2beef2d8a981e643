#pragma once

/// The chunk of one EXTINF entry: its path as the playlist writes it, its duration in seconds and,
/// when it was read from a media playlist, what that playlist says of the segment besides.
///
/// Created straight into a shared pointer of its own type. Not synchronised.

#include <string>

#include "core/media/playlist/MediaChunk.h"
#include "core/media/playlist/hls/SegmentTags.h"

namespace yv::core::media::playlist::hls {

class HLSMediaChunk final : public MediaChunk {
public:
    HLSMediaChunk(std::string url, float duration);
    HLSMediaChunk(std::string url, float duration, SegmentTags::Ptr tags);
    ~HLSMediaChunk();

    const std::string& getUrl() override;
    float getDuration() override;
    /// Null for a chunk that was not read from a playlist.
    SegmentTags::Ptr getSegmentTags();

private:
    std::string url;
    float duration;
    SegmentTags::Ptr segmentTags;
};

}  // namespace yv::core::media::playlist::hls
