/*
 * Builds the DASH playlist straight from the text and catches YVException alone, so an exception
 * of another type leaves adapt() without the prefix.
 */
#include "core/media/playlist/MediaPlaylistAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"

namespace yv::core::media::playlist {

MediaPlaylist::Ptr MediaPlaylistAdapter::adapt(std::string& text) {
    try {
        return std::make_shared<dash::DashMediaPlaylist>(text);
    } catch (const YVException& failure) {
        YV_THROW_LOGGED(nullptr, std::string("Dash playlist parser error:") + failure.what());
    }
}

}  // namespace yv::core::media::playlist
