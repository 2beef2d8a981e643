#pragma once

/// Answers the local HTTP server's requests for a finished download: "master.mpd" gets the stored
/// manifest reduced to the downloaded tracks, with side-loaded subtitles added and every URL made a
/// path on the local server; any other path gets the stored bytes of the item whose served path it
/// is, or else of the item that the path names below the manifest's folder, and nothing else.
///
/// Each item is served at a path of its own: its path at the origin with its query, as the manifest
/// names it, below "/_origin/SCHEME/HOST:PORT" when its origin is not the manifest's (the segment is
/// lengthened with "_" while the manifest's origin has a path that begins with it). A side-loaded
/// file is found by its own path too, unless that is another item's. A player that decodes the
/// copy's escapes and reorders its query entries before it asks still finds an item, unless two
/// items are alike so.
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
    /// Leaves in the copy only the Representations of the scheduled tracks whose own segments the
    /// download holds, the sets that keep one and the Periods that keep a set.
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
    /// The text by which the manifest names the item served at the target, or null.
    const std::string* keyOfTarget(const std::string& target);
    void indexKeys();
    /// The local path at which the item of a URL is served, and the folder of it.
    std::string servedPath(const std::string& url);
    std::string servedDirectory(const std::string& url);
    std::string originPrefix(const std::string& url);
    /// The stored bytes under the key, to be read as they are sent; null when none.
    utils::ByteSource::Ptr readStored(const std::string& key);

    MediaDownloader::Ptr downloader;
    /// The texts by which the manifest names the items, by the target that the served copy gives each;
    /// filled on first use.
    std::unordered_map<std::string, std::string> textsByTarget;
    /// The same texts by their targets decoded, with the query entries sorted; "" where two items are
    /// alike so.
    std::unordered_map<std::string, std::string> textsByDecodedTarget;
    bool keysIndexed = false;
    std::string manifestOrigin;
    std::string otherOriginSegment;
};

}  // namespace yv::core::downloads
