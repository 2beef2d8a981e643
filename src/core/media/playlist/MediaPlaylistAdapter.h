#pragma once

/// The one entry that turns fetched or stored manifest text into a playlist; the playlist is
/// always a DASH playlist.
///
/// Stateless; make a temporary one per call, on any thread. A manifest that the reader refuses
/// throws YVException "Dash playlist parser error:" followed by the reason, after an ERROR line
/// with the same text; a template that lacks a placeholder throws std::out_of_range unchanged.

#include <string>

#include "core/media/playlist/MediaPlaylist.h"

namespace yv::core::media::playlist {

class MediaPlaylistAdapter {
public:
    MediaPlaylist::Ptr adapt(std::string& text);
};

}  // namespace yv::core::media::playlist
