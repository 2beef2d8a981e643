#pragma once

/// The kind of a track. None is the kind of every new track, and the downloader refuses a track of
/// that kind; the numbers are stored with side-loaded tracks, so they never change.

namespace yv::core::media::playlist {

enum class MediaTrackType : int {
    None = 0,
    Video = 1,
    Audio = 2,
    Subtitle = 3,
};

}  // namespace yv::core::media::playlist
