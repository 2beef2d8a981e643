#pragma once

/// One downloadable rendition of a presentation: its own URL, kind, chunks in playback order, and
/// what the application is shown of it. The id names the track and stays the same each time the
/// same manifest is read.
///
/// A pure interface without a virtual destructor: every track is created straight into a shared
/// pointer of its concrete type. Tracks are shared and may sit in several playlists. Not synchronised.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/media/playlist/MediaChunk.h"
#include "core/media/playlist/MediaTrackType.h"

namespace yv::core::media::playlist {

class MediaTrack {
public:
    using Ptr = std::shared_ptr<MediaTrack>;

    MediaTrack() = default;

    virtual const std::string& getUrl() = 0;
    virtual MediaTrackType getType() = 0;
    virtual std::vector<MediaChunk::Ptr>& getChunks() = 0;
    virtual std::pair<int, int> getResolution() = 0;
    virtual const std::string& getId() = 0;
    virtual const std::string& getName() = 0;
    virtual const std::string& getLanguage() = 0;
    virtual int getBitrate() = 0;

protected:
    ~MediaTrack() = default;
};

}  // namespace yv::core::media::playlist
