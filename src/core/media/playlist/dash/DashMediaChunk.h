#pragma once

/// One segment of a DASH track: its URL as the manifest gives it and its length in seconds.
///
/// Built once and never changed, so it may be read from any thread. Always owned by a shared
/// pointer made from the DashMediaChunk itself, as its base has no virtual destructor.

#include <string>

#include "core/media/playlist/MediaChunk.h"

namespace yv::core::media::playlist::dash {

class DashMediaChunk final : public MediaChunk {
public:
    DashMediaChunk(std::string url, float duration);
    ~DashMediaChunk();

    const std::string& getUrl() override;
    float getDuration() override;

private:
    std::string url;
    float duration;
};

}  // namespace yv::core::media::playlist::dash
