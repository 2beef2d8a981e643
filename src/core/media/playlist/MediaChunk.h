#pragma once

/// One downloadable piece of a track: its URL as the manifest gives it and its length in seconds.
///
/// A pure interface without a virtual destructor: every chunk is created straight into a shared
/// pointer of its concrete type, which destroys it through that type. Chunks are shared between the
/// lists that hold them; a null entry of a track's list names no piece, and its readers leave it out.
/// Not synchronised: one thread at a time.

#include <memory>
#include <string>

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

}  // namespace yv::core::media::playlist
