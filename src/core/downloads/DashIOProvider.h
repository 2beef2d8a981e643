#pragma once

/// Answers the local HTTP server's requests for a finished download: "master.mpd" gets the stored
/// manifest reduced to the downloaded tracks, with side-loaded subtitles added and every URL made a
/// path on the local server; any other path gets the stored bytes of the item that the player
/// derived that path from, or else of the item that the path names below the manifest's folder, or
/// else of the chosen track whose own URL contains the path.
///
/// Keeps the downloader alive and only reads it; the downloader belongs to the offline server and
/// is touched by no other thread while the server runs. Runs on the server's thread, one request at
/// a time, so it takes no lock. A request that nothing matches gets a null answer and a warning.
/// A stored item is handed out as a source that reads its bytes from the download's file as the
/// reply goes out, so that a reply holds no copy of the item, a HEAD request reads only its length
/// and a range only its bytes.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/downloads/MediaDownloader.h"
#include "core/media/playlist/MediaTrack.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/DashPeriodElement.h"
#include "core/network/localserver/HttpHeaderRange.h"
#include "core/network/localserver/IOProvider.h"
#include "core/utils/ByteSource.h"

namespace yv::core::downloads {

class DashIOProvider final : public network::IOProvider {
public:
    explicit DashIOProvider(MediaDownloader::Ptr downloader);

    static std::shared_ptr<DashIOProvider> create(MediaDownloader::Ptr downloader);

    /// The whole body that openData gives, read into memory.
    std::shared_ptr<std::vector<char>> getData(std::string uri, network::HttpHeaderRange range) override;
    utils::ByteSource::Ptr openData(const std::string& uri, network::HttpHeaderRange range) override;
    std::shared_ptr<std::vector<char>> getManifest();
    utils::ByteSource::Ptr getChunk(const std::string& uri);
    void removeNotDownloadedTracks(std::shared_ptr<media::playlist::dash::DashMediaPlaylist> playlist);
    bool isTrackDownloaded(std::vector<media::playlist::MediaTrack::Ptr>& tracks, std::string id);

private:
    /// The stored bytes for a request URI, or null; key receives the URL that was looked up first.
    utils::ByteSource::Ptr findStored(const std::string& uri, std::string& key);
    void localiseUrls(media::playlist::dash::DashPeriodElement::Ptr period, const std::string& manifestUrl);
    /// Gives every Period of the copy without a duration the length derived from the manifest, and
    /// every S that repeats up to what follows it the count of segments that that gives.
    void writeDerivedTiming(media::playlist::dash::DashMediaPlaylist& copy);
    void addSideloadTracks(std::shared_ptr<media::playlist::dash::DashMediaPlaylist> copy);
    const std::string* keyOfTarget(const std::string& target);
    /// The stored bytes under the key, to be read as they are sent; null when none.
    utils::ByteSource::Ptr readStored(const std::string& key);
    /// The file of the first chosen track whose own URL contains the request URI, such as a
    /// side-loaded file asked for by its name.
    utils::ByteSource::Ptr readTrackFileNaming(const std::string& uri);

    MediaDownloader::Ptr downloader;
    /// The stored keys by the request target that the served manifest gives each; filled on first use.
    std::unordered_map<std::string, std::string> keysByTarget;
    bool keysIndexed = false;
};

}  // namespace yv::core::downloads
