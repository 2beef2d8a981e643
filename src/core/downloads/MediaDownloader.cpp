#include "core/downloads/MediaDownloader.h"

#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/downloads/UrlReference.h"
#include "core/media/playlist/MediaPlaylistAdapter.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/media/playlist/dash/DashMediaTrack.h"
#include "core/media/playlist/dash/DashParser.h"

namespace yv::core::downloads {

using media::playlist::MediaChunk;
using media::playlist::MediaPlaylist;
using media::playlist::MediaPlaylistAdapter;
using media::playlist::MediaTrack;
using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;
using utils::Url;

namespace {

const char* const PlaylistKey = "playlist";
const char* const PlaylistUrlKey = "playlistUrl";
constexpr int ParseErrorCode = 302;

/// Keys of the "user" group that the downloader keeps for itself or that name a row's id.
bool isReservedKey(const std::string& key) {
    return key == "id" || key == PlaylistKey || key == PlaylistUrlKey;
}

/// What is fetched for a reference: a fragment names a part of what is fetched, and is never sent.
std::string withoutFragment(const std::string& reference) {
    return reference.substr(0, reference.find('#'));
}

}  // namespace

MediaDownloader::MediaDownloader(const std::string& databasePath) : path(databasePath) {
    downloadQueue = std::make_shared<FileDownloadQueue>(path, ParallelFetches);
    repository = downloadQueue->getDownloadRepository();
    originalPlaylist = repository->getUserValue(PlaylistKey);
    auto storedUrl = repository->getUserValue(PlaylistUrlKey);
    if (originalPlaylist.empty() != storedUrl.empty()) {
        // The manifest and its URL are written one after the other, so a kill between the two
        // leaves one without the other; neither is used, and the next choice of a track replaces it.
        YV_LOG_WARN(this, "Ignoring a stored manifest record without its %s", storedUrl.empty() ? "URL" : "text");
        originalPlaylist.clear();
        storedUrl.clear();
    }
    createPlaylist();
    downloadQueue->itemDownloadedEvent += [this](FileDownloadQueue*, std::string) { handleItemDownloaded(); };
    downloadQueue->queueFailedEvent += [this](FileDownloadQueue*, Error::Ptr error) { handleQueueFailed(error); };
    if (!storedUrl.empty()) playlistUrl = std::make_shared<Url>(storedUrl);
    manifestUrlText = storedUrl;
}

MediaDownloader::~MediaDownloader() {
    YV_LOG_DEBUG(this, "MediaDownloader destructor");
    // The queue may outlive this object for the rest of an event that it is raising.
    downloadQueue->itemDownloadedEvent.clear();
    downloadQueue->queueFailedEvent.clear();
    if (playlistFetcher) {
        playlistFetcher->fetchFinishedEvent.clear();
        playlistFetcher->fetchFailedEvent.clear();
    }
}

MediaDownloader::Ptr MediaDownloader::create(const std::string& path) {
    return std::make_shared<MediaDownloader>(path);
}

void MediaDownloader::downloadPlaylist(Url::Ptr url) {
    if (!url) YV_THROW_LOGGED(nullptr, "No playlist URL given");
    if (playlist) YV_THROW_LOGGED(nullptr, "Playlist was already downloaded");
    // Each call ends in one event; a second call would take the first one's away.
    if (playlistFetching) YV_THROW_LOGGED(nullptr, "The playlist is being downloaded already");
    dropPlaylistFetcher();
    // The manifest is asked for, and its references resolved against, as the application wrote it.
    url = std::make_shared<Url>(withoutFragment(url->reference()));
    YV_LOG_DEBUG(nullptr, "Download Playlist: %s", url->reference().c_str());
    playlistUrl = url;
    // The reader refuses a longer text anyway; refused as it arrives, it never has to be held.
    BodyLimit limit;
    limit.bytes = media::playlist::dash::DashParser::MaxTextBytes;
    limit.errorCode = ParseErrorCode;
    limit.holder = "a manifest";
    playlistFetcher = std::make_shared<FileFetcher>(url, limit);
    playlistFetcher->fetchFinishedEvent += [this](FileFetcher* fetcher) { handlePlaylistFetched(fetcher); };
    playlistFetcher->fetchFailedEvent += [this](FileFetcher*, Error::Ptr error) { handlePlaylistFetchFailed(error); };
    playlistFetching = true;
    try {
        playlistFetcher->fetch();
    } catch (...) {
        playlistFetching = false;
        throw;
    }
}

MediaPlaylist::Ptr MediaDownloader::getPlaylist() const {
    return playlist;
}

Url::Ptr MediaDownloader::getPlaylistUrl() const {
    return playlistUrl;
}

std::vector<MediaTrack::Ptr> MediaDownloader::getScheduledTracks() {
    std::vector<MediaTrack::Ptr> scheduled;
    if (!playlist) return scheduled;
    for (const auto& track : playlist->getTracks()) {
        if (isScheduled(track)) scheduled.push_back(track);
    }
    for (const auto& track : repository->getSideloadTracks()) {
        if (isScheduled(track)) scheduled.push_back(track);
    }
    return scheduled;
}

void MediaDownloader::downloadTrack(MediaTrack::Ptr track) {
    if (!playlist) YV_THROW_LOGGED(nullptr, "You must fetch playlist first ...");
    validateTrack(track);
    const auto id = track->getId();
    // Every track with this id counts as chosen once the id is recorded, so every one of them is fetched.
    auto items = itemsOf(track);
    for (const auto& other : tracksWithId(id)) {
        if (other == track) continue;
        auto more = itemsOf(other);
        items.insert(items.end(), more.begin(), more.end());
    }
    // One transaction: a kill or a failure leaves either the whole choice, together with the manifest
    // that it needs, or nothing of it. What the file holds is read under its write lock, since
    // another downloader, in this process or another, may have chosen since this one read it.
    repository->runInTransaction([&] {
        if (hasCachedData()) {
            refuseAnotherStoredManifest();
        } else {
            YV_LOG_DEBUG(nullptr, "Saving playlist in db = %s", originalPlaylist.c_str());
            // Half a record, left by an older version killed between its two writes, must not pair
            // with this manifest.
            repository->removeUserValue(PlaylistKey);
            repository->removeUserValue(PlaylistUrlKey);
            repository->saveUserValue(PlaylistKey, originalPlaylist);
            repository->saveUserValue(PlaylistUrlKey, playlistUrl->reference());
        }
        YV_LOG_DEBUG(nullptr, "trackUniqueId = %s", id.c_str());
        if (repository->getUserValue(id).empty()) repository->saveUserValue(id, "1");
        handleSideloadTrack(track);
        // Refused now, before anything is fetched that could not be stored.
        for (const auto& item : items) {
            if (!repository->findItemByUrl(keyOf(item.first))) {
                repository->checkWritable();
                break;
            }
        }
    });
    neededKnown = false;
    for (const auto& item : items) {
        // An item that an earlier version stored under another key is not fetched again.
        if (keyOf(item.first) == item.second->reference()) downloadQueue->schedule(item.second);
    }
}

void MediaDownloader::refuseAnotherStoredManifest() {
    const auto storedUrl = repository->getUserValue(PlaylistUrlKey);
    if (storedUrl == manifestUrlText && repository->getUserValue(PlaylistKey) == originalPlaylist) return;
    YV_THROW_LOGGED(nullptr, "The file " + path + " holds the download of another manifest (" + storedUrl +
                                 "); a file holds one download, so " + playlistUrl->reference() +
                                 " cannot be chosen in it");
}

void MediaDownloader::start() {
    if (isStarted()) YV_THROW_LOGGED(nullptr, "Download is already started!");
    if (!playlist) YV_THROW_LOGGED(nullptr, "Playlist not present!");
    const auto tracks = getScheduledTracks();
    YV_LOG_DEBUG(this, "Starting media downloader, downloading %d tracks", static_cast<int>(tracks.size()));
    // Choosing one track of an id schedules every track with that id, so each id is resumed once,
    // through a track that may be chosen: its namesake in another Period need not be one.
    std::unordered_map<std::string, MediaTrack::Ptr> resumeThrough;
    for (const auto& track : tracks) {
        auto& chosen = resumeThrough[track->getId()];
        if (!chosen || (!refusalOf(chosen).empty() && refusalOf(track).empty())) chosen = track;
    }
    for (const auto& track : tracks) {
        YV_LOG_DEBUG(this, "Track type %d url = %s", static_cast<int>(track->getType()), track->getUrl().c_str());
        if (resumeThrough[track->getId()] == track) downloadTrack(track);
    }
}

void MediaDownloader::stop() {
    if (!isStarted()) YV_THROW_LOGGED(nullptr, "Download isn't started!");
    downloadQueue->stop();
}

bool MediaDownloader::isStarted() const {
    return downloadQueue->isStarted();
}

bool MediaDownloader::isDownloadFinished() {
    if (!playlist || !downloadQueue->isEmpty()) return false;
    countItems();
    // Nothing chosen is nothing to play.
    return !neededKeys.empty() && storedNeeded == neededKeys.size();
}

bool MediaDownloader::hasCachedData() {
    return !repository->getUserValue(PlaylistKey).empty() && !repository->getUserValue(PlaylistUrlKey).empty();
}

float MediaDownloader::getProgress() {
    const int total = getTotalChunksCount();
    if (total == 0) return 0.0f;
    return static_cast<float>(getDownloadedChunksCount()) / static_cast<float>(total);
}

int MediaDownloader::getTotalChunksCount() {
    countItems();
    return static_cast<int>(neededKeys.size());
}

int MediaDownloader::getDownloadedChunksCount() {
    countItems();
    return static_cast<int>(storedNeeded);
}

void MediaDownloader::countItems() {
    if (!neededKnown) {
        neededKeys.clear();
        storedNeeded = 0;
        itemsCounted = 0;
        // One URL named twice is fetched and stored once, so it counts once.
        for (const auto& track : getScheduledTracks()) {
            for (const auto& text : itemTextsOf(*track)) neededKeys.insert(countingKey(text));
        }
        neededKnown = true;
    }
    // Items that no chosen track needs (another manifest's, in a file that an older version let two
    // downloads share) are stored but count for nothing. The repository holds each URL once.
    const auto added = repository->getItemsFrom(itemsCounted);
    for (const auto& item : added) {
        if (neededKeys.count(item->getUrl())) ++storedNeeded;
    }
    itemsCounted += added.size();
}

int MediaDownloader::getScheduledChunksCount() {
    return getTotalChunksCount() - getDownloadedChunksCount();
}

std::shared_ptr<std::vector<char>> MediaDownloader::readChunk(const std::string& url) {
    return repository->readItem(url);
}

std::shared_ptr<utils::ByteSource> MediaDownloader::openChunk(const std::string& url) {
    return repository->openItem(url);
}

std::shared_ptr<std::vector<char>> MediaDownloader::readChunk(MediaChunk::Ptr chunk) {
    if (!chunk) YV_THROW_LOGGED(nullptr, "No chunk given");
    if (!playlist) YV_THROW_LOGGED(nullptr, "Playlist not found!");
    return repository->readItem(keyOf(chunk->getUrl()));
}

Url::Ptr MediaDownloader::composeFullOriginalUrlIfNeeded(const std::string& text) const {
    const Url resolved(playlistUrl ? UrlReference::resolve(playlistUrl->reference(), text) : text);
    return std::make_shared<Url>(withoutFragment(resolved.reference()));
}

std::string MediaDownloader::keyOf(const std::string& text) {
    auto key = composeFullOriginalUrlIfNeeded(text)->reference();
    if (repository->findItemByUrl(key) || !playlistUrl) return key;
    // Earlier versions keyed an item by the text rebuilt from its decoded components. Such a key is
    // taken only where it can be that item's: where it is no other chosen item's own key, as it is
    // for "a/b" beside "a%2Fb", which were stored as one item then.
    std::string earlier;
    try {
        earlier = Url(UrlReference::resolve(playlistUrl->str(), text)).str();
    } catch (const std::exception&) {
        return key;
    }
    if (earlier == key || !repository->findItemByUrl(earlier) || ownKeys().count(earlier)) return key;
    return earlier;
}

const std::unordered_set<std::string>& MediaDownloader::ownKeys() {
    const auto scheduled = getScheduledTracks();
    if (ownKeysPlaylist != playlist || ownKeysTracks != scheduled.size()) {
        // Tracks are only ever added to the choice, and a new manifest is a new playlist.
        ownKeysSet.clear();
        for (const auto& track : scheduled) {
            for (const auto& text : itemTextsOf(*track)) {
                try {
                    ownKeysSet.insert(composeFullOriginalUrlIfNeeded(text)->reference());
                } catch (const std::exception&) {
                    // Never scheduled, so stored under no key.
                }
            }
        }
        ownKeysPlaylist = playlist;
        ownKeysTracks = scheduled.size();
    }
    return ownKeysSet;
}

void MediaDownloader::createPlaylist() {
    if (originalPlaylist.empty()) {
        YV_LOG_WARN(this, "Empty Original playlist ");
        return;
    }
    playlist = MediaPlaylistAdapter().adapt(originalPlaylist);
}

std::string MediaDownloader::refusalOf(const MediaTrack::Ptr& track) const {
    if (!track) return "No track given";
    if (isReservedKey(track->getId())) return "Track id is reserved: " + track->getId();
    if (const auto dash = std::dynamic_pointer_cast<media::playlist::dash::DashMediaTrack>(track)) {
        if (!dash->getRefusal().empty()) return dash->getRefusal();
    }
    const auto type = track->getType();
    if (type == MediaTrackType::None) return "Track missing required attribute, 'type' ";
    if (track->getUrl().empty()) return "Track missing required attribute, 'url' ";
    if ((type == MediaTrackType::Audio || type == MediaTrackType::Video) && track->getBitrate() == 0) {
        return "Track missing required attribute 'bitrate' ";
    }
    return std::string();
}

void MediaDownloader::validateTrack(const MediaTrack::Ptr& track) {
    const auto refusal = refusalOf(track);
    if (!refusal.empty()) YV_THROW_LOGGED(nullptr, refusal);
    if (track->getType() == MediaTrackType::Subtitle && track->getName().empty()) {
        YV_LOG_WARN(nullptr, "Subtitle track doesn't have 'name' specified ");
    }
}

void MediaDownloader::handleSideloadTrack(const MediaTrack::Ptr& track) {
    if (!std::dynamic_pointer_cast<SideloadTrack>(track)) return;
    YV_LOG_DEBUG(nullptr, "Passed in object of type SideloadTrack with url %s", track->getUrl().c_str());
    repository->saveSideloadTrack(track);
}

std::vector<std::string> MediaDownloader::itemTextsOf(MediaTrack& track) {
    std::vector<std::string> texts;
    if (!track.getUrl().empty()) texts.push_back(track.getUrl());
    for (const auto& chunk : track.getChunks()) {
        if (chunk && !chunk->getUrl().empty()) texts.push_back(chunk->getUrl());
    }
    return texts;
}

std::vector<std::pair<std::string, Url::Ptr>> MediaDownloader::itemsOf(const MediaTrack::Ptr& track) const {
    const auto texts = itemTextsOf(*track);
    std::vector<std::pair<std::string, Url::Ptr>> items;
    items.reserve(texts.size());
    for (const auto& text : texts) {
        auto url = composeFullOriginalUrlIfNeeded(text);
        // Parses the text now, so that a URL that cannot be fetched refuses the choice before anything is written.
        url->host();
        items.emplace_back(text, std::move(url));
    }
    return items;
}

std::vector<MediaTrack::Ptr> MediaDownloader::tracksWithId(const std::string& id) {
    std::vector<MediaTrack::Ptr> found;
    for (const auto& track : playlist->getTracks()) {
        if (track->getId() == id) found.push_back(track);
    }
    for (const auto& track : repository->getSideloadTracks()) {
        if (track->getId() == id) found.push_back(track);
    }
    return found;
}

bool MediaDownloader::isScheduled(const MediaTrack::Ptr& track) {
    const auto& id = track->getId();
    return !isReservedKey(id) && !repository->getUserValue(id).empty();
}

std::string MediaDownloader::countingKey(const std::string& text) {
    try {
        return keyOf(text);
    } catch (const std::exception&) {
        return text;
    }
}

void MediaDownloader::handlePlaylistFetched(FileFetcher* fetcher) {
    const std::weak_ptr<char> alive = lifetime;
    try {
        std::string text(fetcher->getBuffer()->begin(), fetcher->getBuffer()->end());
        auto adopted = MediaPlaylistAdapter().adapt(text);
        originalPlaylist = text;
        playlist = adopted;
        playlistUrl = fetcher->getUrl();
        manifestUrlText = playlistUrl->reference();
        neededKnown = false;
    } catch (const std::exception& e) {
        playlistFetching = false;
        YV_LOG_ERROR(nullptr, "Exception : %s", e.what());
        playlistRetrievalFailedEvent(this, Error::Builder(ParseErrorCode).setErrorDescription(e.what()).build());
        return;
    }
    playlistFetching = false;
    try {
        playlistRetrievedEvent(this);
    } catch (const std::exception& e) {
        // The manifest was retrieved and stays adopted; its one event has been raised.
        if (alive.expired()) return;
        YV_LOG_ERROR(nullptr, "A subscriber of the retrieved playlist failed: %s", e.what());
    }
}

void MediaDownloader::handlePlaylistFetchFailed(Error::Ptr error) {
    YV_LOG_DEBUG(nullptr, "Playlist retrieval failed");
    playlistFetching = false;
    playlistRetrievalFailedEvent(this, error);
}

void MediaDownloader::handleItemDownloaded() {
    const std::weak_ptr<char> alive = lifetime;
    const bool finished = isDownloadFinished();
    downloadProgressEvent(this, getDownloadedChunksCount(), getTotalChunksCount());
    if (alive.expired()) return;
    // A subscriber may have chosen another track meanwhile.
    if (finished && isDownloadFinished()) downloadFinishedEvent(this);
}

void MediaDownloader::handleQueueFailed(Error::Ptr error) {
    downloadQueue->stop();
    downloadFailedEvent(this, error);
}

void MediaDownloader::dropPlaylistFetcher() {
    playlistFetching = false;
    if (!playlistFetcher) return;
    playlistFetcher->fetchFinishedEvent.clear();
    playlistFetcher->fetchFailedEvent.clear();
    playlistFetcher->abort();
    playlistFetcher.reset();
}

}  // namespace yv::core::downloads
