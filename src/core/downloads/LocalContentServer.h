#pragma once

/// Serves a finished download to a player on this device: a downloader of its own over the
/// download's file, a DASH provider over it and a local HTTP server over the provider.
///
/// Construction refuses a download that its downloader does not find finished (which a download
/// with no track chosen is not), so that the application and the server agree on every file; it
/// writes nothing to the file, and works on a full or read-only disk.
/// Construction, start(), stop() and the release run on the caller's thread and report every
/// failure by throwing YVException; afterwards the downloader is read only by the server's thread.
/// Stop a running server before releasing it. The application's own downloader of the same file
/// may stay open beside it, and may write while the server reads (each waits out the other's lock
/// for up to five seconds); what it stores later is not seen here.

#include <memory>
#include <string>

#include "core/downloads/MediaDownloader.h"
#include "core/network/localserver/LocalHttpServer.h"

namespace yv::core::downloads {

class LocalContentServer {
public:
    using Ptr = std::shared_ptr<LocalContentServer>;

    explicit LocalContentServer(const std::string& path);

    static Ptr create(const std::string& path);

    void start();
    void stop();
    /// "http://127.0.0.1:" + port + "/master.mpd"; the port reads -1 before the first start.
    std::string getLocalUrl();

private:
    std::shared_ptr<network::LocalHttpServer> server;
    MediaDownloader::Ptr downloader;
    std::string path;
};

}  // namespace yv::core::downloads
