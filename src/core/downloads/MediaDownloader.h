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
///
/// A file holds one download: the first manifest stored in it wins, and a choice made for another
/// manifest (by a second downloader over the same file, in this process or another) is refused with
/// YVException, decided from the file under its write lock. Finished means that every item the chosen
/// tracks need is stored, and a download with nothing chosen is not finished; a start() that fetches
/// nothing therefore finds the download finished. A choice or start() that would fetch is refused
/// at once, with the store's Error::Ptr, when the file cannot be written. Each downloadPlaylist
/// ends in exactly one of the two retrieval events.

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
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
    /// A manifest, at least one chosen track, and every item of the chosen tracks stored.
    bool isDownloadFinished();
    /// Whether the file holds a manifest together with its URL.
    bool hasCachedData();
    float getProgress();
    /// The distinct URLs that the chosen tracks need.
    int getTotalChunksCount();
    /// How many of those are stored; items stored for no chosen track do not count.
    int getDownloadedChunksCount();
    int getScheduledChunksCount();
    std::shared_ptr<std::vector<char>> readChunk(const std::string& url);
    std::shared_ptr<std::vector<char>> readChunk(media::playlist::MediaChunk::Ptr chunk);
    /// The stored bytes under the URL, as readChunk finds them, to be read in pieces as they are sent.
    std::shared_ptr<utils::ByteSource> openChunk(const std::string& url);

    /// The URL under which an item named by the manifest is fetched and stored: the text resolved
    /// against the manifest URL by RFC 3986, normalised only as `Url::reference()` is, without its
    /// fragment. Throws `Url::parse_error` for a malformed escape.
    utils::Url::Ptr composeFullOriginalUrlIfNeeded(const std::string& text) const;
    /// The key under which the item named by the text is stored: the reference of the URL above, or,
    /// in a file of an earlier version, the key that version gave it; the reference when neither is
    /// stored. Throws as composeFullOriginalUrlIfNeeded.
    std::string keyOf(const std::string& text);
    /// The texts by which the manifest names the items of the track, its own file first, then its
    /// chunks; none is empty.
    static std::vector<std::string> itemTextsOf(media::playlist::MediaTrack& track);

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
    /// The texts of the track's own URL and its chunks' URLs, each with the URL it is fetched and
    /// stored under; throws what the URL class throws for a text that is no URL.
    std::vector<std::pair<std::string, utils::Url::Ptr>> itemsOf(const media::playlist::MediaTrack::Ptr& track) const;
    /// The keys of every item of the chosen tracks, as this version keys them.
    const std::unordered_set<std::string>& ownKeys();
    std::vector<media::playlist::MediaTrack::Ptr> tracksWithId(const std::string& id);
    bool isScheduled(const media::playlist::MediaTrack::Ptr& track);
    std::string countingKey(const std::string& text);
    /// Brings neededKeys and storedNeeded up to date with the choice and the stored items.
    void countItems();
    /// Inside the choice's transaction: throws when the file holds another manifest than this one's.
    void refuseAnotherStoredManifest();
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
    std::unordered_set<std::string> ownKeysSet;
    media::playlist::MediaPlaylist::Ptr ownKeysPlaylist;
    size_t ownKeysTracks = 0;
    /// The manifest URL as the file holds it (restored) or will hold it (fetched): what a stored
    /// manifest record is compared with, whatever form the URL class would give it now.
    std::string manifestUrlText;
    /// The URLs that the scheduled tracks need, as they are stored; collected again only after the
    /// choice of tracks or the manifest changed (neededKnown false).
    std::unordered_set<std::string> neededKeys;
    bool neededKnown = false;
    /// How many of neededKeys are stored, over the repository's first itemsCounted items.
    size_t storedNeeded = 0;
    size_t itemsCounted = 0;
    /// Between downloadPlaylist and the one event that ends it.
    bool playlistFetching = false;
    /// Expires with the downloader, so that a handler can tell that a subscriber released it.
    std::shared_ptr<char> lifetime = std::make_shared<char>();
};

}  // namespace yv::core::downloads
