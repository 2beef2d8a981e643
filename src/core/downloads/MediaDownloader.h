#pragma once

/// One download of one DASH presentation into one database file: fetches the manifest, lets the
/// application choose tracks, schedules their URLs on its download queue, counts what is stored
/// and reports through five events.
///
/// Created, called and pumped (Core::processMessages) on one and the same thread; its events are
/// raised on that thread. A subscriber may do from inside any event whatever the application may
/// do: stop(), start(), choose a track, fetch the manifest again after a failure, or release the
/// downloader; no event follows a release. Everything it must remember is in the file, so a
/// downloader built later over the same file resumes, and a kill at any moment leaves a file from
/// which a new downloader either resumes or starts without a manifest. Only choosing a track writes
/// the file, so a downloader that is only read (the offline server's) never changes it. A manifest
/// longer than the reader takes fails its retrieval with 302 as soon as that is known.

#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/downloads/DownloadRepository.h"
#include "core/downloads/FileDownloadQueue.h"
#include "core/downloads/FileFetcher.h"
#include "core/event/Event.h"
#include "core/media/playlist/MediaChunk.h"
#include "core/media/playlist/MediaPlaylist.h"
#include "core/media/playlist/MediaTrack.h"
#include "core/utils/ByteSource.h"
#include "core/utils/Url.h"

namespace yv::core::downloads {

class MediaDownloader {
public:
    using Ptr = std::shared_ptr<MediaDownloader>;

    static constexpr int ParallelFetches = 5;

    /// Throws what opening the store or reading the stored manifest throws.
    explicit MediaDownloader(const std::string& path);
    ~MediaDownloader();
    MediaDownloader(const MediaDownloader&) = delete;
    MediaDownloader& operator=(const MediaDownloader&) = delete;

    static Ptr create(const std::string& path);

    void downloadPlaylist(utils::Url::Ptr url);
    media::playlist::MediaPlaylist::Ptr getPlaylist() const;
    utils::Url::Ptr getPlaylistUrl() const;
    std::vector<media::playlist::MediaTrack::Ptr> getScheduledTracks();
    void downloadTrack(media::playlist::MediaTrack::Ptr track);
    void start();
    void stop();
    bool isStarted() const;
    bool isDownloadFinished();
    /// Whether the file holds a manifest together with its URL.
    bool hasCachedData();
    float getProgress();
    int getTotalChunksCount();
    int getDownloadedChunksCount();
    int getScheduledChunksCount();
    std::shared_ptr<std::vector<char>> readChunk(const std::string& url);
    std::shared_ptr<std::vector<char>> readChunk(media::playlist::MediaChunk::Ptr chunk);
    /// The stored bytes under the URL, as readChunk finds them, to be read in pieces as they are sent.
    std::shared_ptr<utils::ByteSource> openChunk(const std::string& url);

    /// The URL under which an item named by the manifest is fetched and stored: the text resolved
    /// against the manifest URL.
    utils::Url::Ptr composeFullOriginalUrlIfNeeded(const std::string& text) const;

    Event<MediaDownloader, MediaDownloader*> playlistRetrievedEvent;
    Event<MediaDownloader, MediaDownloader*, Error::Ptr> playlistRetrievalFailedEvent;
    Event<MediaDownloader, MediaDownloader*> downloadFinishedEvent;
    Event<MediaDownloader, MediaDownloader*, int, int> downloadProgressEvent;
    Event<MediaDownloader, MediaDownloader*, Error::Ptr> downloadFailedEvent;

private:
    void createPlaylist();
    /// The message that refuses the track's choice, or "" when it may be chosen.
    std::string refusalOf(const media::playlist::MediaTrack::Ptr& track) const;
    void validateTrack(const media::playlist::MediaTrack::Ptr& track);
    void handleSideloadTrack(const media::playlist::MediaTrack::Ptr& track);
    /// The track's own URL and its chunks' URLs as they are fetched and stored; throws what the URL
    /// class throws for a text that is no URL.
    std::vector<utils::Url::Ptr> urlsOf(const media::playlist::MediaTrack::Ptr& track) const;
    std::vector<media::playlist::MediaTrack::Ptr> tracksWithId(const std::string& id);
    bool isScheduled(const media::playlist::MediaTrack::Ptr& track);
    std::string countingKey(const std::string& text) const;
    void handlePlaylistFetched(FileFetcher* fetcher);
    void handlePlaylistFetchFailed(Error::Ptr error);
    void handleItemDownloaded();
    void handleQueueFailed(Error::Ptr error);
    void dropPlaylistFetcher();

    utils::Url::Ptr playlistUrl;
    std::string path;
    media::playlist::MediaPlaylist::Ptr playlist;
    std::shared_ptr<FileDownloadQueue> downloadQueue;
    std::shared_ptr<DownloadRepository> repository;
    FileFetcher::Ptr playlistFetcher;
    std::string originalPlaylist;
    /// -1 until counted; counted again only after the choice of tracks or the manifest changed.
    int totalCount = -1;
    /// Expires with the downloader, so that a handler can tell that a subscriber released it.
    std::shared_ptr<char> lifetime = std::make_shared<char>();
};

}  // namespace yv::core::downloads
