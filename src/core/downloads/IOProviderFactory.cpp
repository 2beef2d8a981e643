/*
 * Checks the playlist's run-time type before the downloader reaches the DASH provider.
 */
#include "core/downloads/IOProviderFactory.h"

#include "core/YVException.h"
#include "core/downloads/DashIOProvider.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"

namespace yv::core::downloads {

network::IOProvider::Ptr IOProviderFactory::createIOProvider(MediaDownloader::Ptr downloader) {
    // Null is tested first because the cast's argument dereferences the downloader; the cast also
    // yields null when no playlist is loaded yet.
    if (!downloader ||
        !std::dynamic_pointer_cast<media::playlist::dash::DashMediaPlaylist>(downloader->getPlaylist())) {
        YV_THROW_LOGGED(nullptr, "Null or invalid playlist type, only Dash playlist is currently supported");
    }
    return DashIOProvider::create(downloader);
}

}  // namespace yv::core::downloads
