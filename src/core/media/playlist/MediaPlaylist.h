#pragma once

/// A presentation as an ordered list of tracks; the list object stays the same for the playlist's life.
///
/// A pure interface without a virtual destructor: every playlist is created straight into a shared
/// pointer of its concrete type. Used by one thread at a time.

#include <memory>
#include <vector>

#include "core/media/playlist/MediaTrack.h"

namespace yv::core::media::playlist {

class MediaPlaylist {
public:
    using Ptr = std::shared_ptr<MediaPlaylist>;

    MediaPlaylist() = default;

    virtual std::vector<MediaTrack::Ptr>& getTracks() = 0;

protected:
    ~MediaPlaylist() = default;
};

}  // namespace yv::core::media::playlist
