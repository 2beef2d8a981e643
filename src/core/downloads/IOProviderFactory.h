#pragma once

/// Chooses the provider that serves a downloader's content; only DASH downloads are served.
///
/// No state; any thread may call it.

#include "core/downloads/MediaDownloader.h"
#include "core/network/localserver/IOProvider.h"

namespace yv::core::downloads {

class IOProviderFactory {
public:
    /// Throws YVException for a downloader without a DASH playlist.
    network::IOProvider::Ptr createIOProvider(MediaDownloader::Ptr downloader);
};

}  // namespace yv::core::downloads
