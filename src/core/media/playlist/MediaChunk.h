#pragma once

/// One downloadable piece of a track: its URL as the manifest gives it and its length in seconds.
///
/// A pure interface without a virtual destructor: every chunk is created straight into a shared
/// pointer of its concrete type, which destroys it through that type. Chunks are shared between the
/// lists that hold them. Not synchronised: one thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "core/YVException.h"

namespace yv::core::media::playlist {

class MediaChunk {
public:
    using Ptr = std::shared_ptr<MediaChunk>;

    MediaChunk() = default;

    virtual const std::string& getUrl() = 0;
    virtual float getDuration() = 0;

protected:
    ~MediaChunk() = default;
};

/// Throws YVException when the list holds a null chunk, which no reader of a track could use.
inline void refuseNullChunks(const std::vector<MediaChunk::Ptr>& chunks) {
    for (const auto& chunk : chunks) {
        if (!chunk) YV_THROW_LOGGED(nullptr, "A chunk list holds a null chunk");
    }
}

}  // namespace yv::core::media::playlist
