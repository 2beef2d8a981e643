#pragma once

namespace yv::core::media::playlist {

enum class MediaTrackType : int {
    None = 0,
    Video = 1,
    Audio = 2,
    Subtitle = 3,
};

}  // namespace yv::core::media::playlist
