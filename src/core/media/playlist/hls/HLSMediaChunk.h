#pragma once

/// The chunk of one EXTINF entry: its path as the playlist writes it and its duration in seconds.
///
/// Created straight into a shared pointer of its own type. Not synchronised.

#include <string>

#include "core/media/playlist/MediaChunk.h"

namespace yv::core::media::playlist::hls {

class HLSMediaChunk final : public MediaChunk {
public:
    HLSMediaChunk(std::string url, float duration);
    ~HLSMediaChunk();

    const std::string& getUrl() override;
    float getDuration() override;

private:
    std::string url;
    float duration;
};

}  // namespace yv::core::media::playlist::hls
