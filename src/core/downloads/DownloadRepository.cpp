/*
 * Stores a download's items, user values and side-loaded tracks as rows of one data source, in
 * four groups, and answers most questions from caches in memory. An item takes two rows: its bytes
 * in the binary group, and a queue row that joins its URL to the id of the bytes. The constructor
 * loads items and tracks, while user values are read on first use and dropped around a
 * transaction. What is saved goes to the data source first and into a cache after. Lookups by URL
 * ask only the item cache.
 */
#include "core/downloads/DownloadRepository.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/dataaccess/BinaryDataType.h"
#include "core/dataaccess/SQLiteDataSource.h"
#include "core/dataaccess/TextDataType.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/utils/StringUtils.h"

namespace yv::core::downloads {

using dataaccess::BinaryDataType;
using dataaccess::DataSource;
using dataaccess::DataType;
using dataaccess::TextDataType;
using media::playlist::MediaTrack;
using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;

namespace {

// Rows are stored and read back under these names, so changing one hides the rows that existing
// files hold under it.
const char* const QueueGroup = "queue";
const char* const BinaryGroup = "binary";
const char* const UserGroup = "user";
const char* const SideloadGroup = "sideloadedTracks";
const char* const RowIdKey = "id";

// A missing column reads as "", so callers cannot tell it from an empty value.
std::string valueOf(const DataSource::RowPtr& row, const std::string& key) {
    const auto found = row->find(key);
    return found == row->end() ? std::string() : found->second;
}

// Only logs: a file that cannot be opened does not stop the constructor. The mode "r+" creates
// nothing, so a path without a file gives the warning.
void probeFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r+");
    if (!file) {
        // Copied at once, as the calls that follow may change errno.
        const int error = errno;
        YV_LOG_WARN(nullptr, "Failed to open database file %s, reason = %s errorno = %d", path.c_str(),
                    std::strerror(error), error);
        return;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    YV_LOG_DEBUG(nullptr, "Database file at %s can be opened in r+ mode, file size = %ld", path.c_str(), size);
}

}  // namespace

DownloadRepository::DownloadRepository(const std::string& path) {
    // Runs before the data source is created, so that the log tells the state in which the file
    // was found.
    probeFile(path);
    dataSource = DataSource::create(path);
    // Only the database engine's own store says how large a value it can hold; another store
    // reports too large a value when it is written.
    const auto sqlite = std::dynamic_pointer_cast<dataaccess::SQLiteDataSource>(dataSource);
    // A negative limit becomes 0 before the cast, as -1 cast to unsigned would turn into the
    // largest value there is.
    largestItem = sqlite ? static_cast<unsigned long long>(std::max(0LL, sqlite->getLargestBinaryValue()))
                         : std::numeric_limits<unsigned long long>::max();
    // Goes through cacheItem, so the first of several queue rows with the same URL counts.
    for (const auto& item : readItemsFromDataSource()) cacheItem(item);
    sideloadTracks = getSideloadedTracksFromDataSource();
}

// While the cache is empty, each call reads the queue group again and leaves the cache as it is.
std::vector<DownloadItem::Ptr> DownloadRepository::getItems() {
    if (!items.empty()) return items;
    return readItemsFromDataSource();
}

size_t DownloadRepository::getItemCount() {
    if (!items.empty()) return items.size();
    return readItemsFromDataSource().size();
}

// Items are only ever appended to the cache, so a caller that remembers a count can fetch what
// came since: of 5 items, first = 3 gives the last two, and 5 or more gives none.
std::vector<DownloadItem::Ptr> DownloadRepository::getItemsFrom(size_t first) {
    if (first >= items.size()) return {};
    return std::vector<DownloadItem::Ptr>(items.begin() + static_cast<std::ptrdiff_t>(first), items.end());
}

DownloadItem::Ptr DownloadRepository::findItemByUrl(const std::string& url) {
    const auto found = itemsByUrl.find(url);
    return found == itemsByUrl.end() ? nullptr : found->second;
}

// Writes the bytes alone and returns their row id. The URL is not found until a DownloadItem with
// that id has gone through setItem; storeItem does both steps in one call.
std::string DownloadRepository::saveItem(const std::string& url, std::shared_ptr<std::vector<char>> data) {
    if (!data) YV_THROW_LOGGED(nullptr, "No bytes given for " + url);
    if (findItemByUrl(url)) throw std::logic_error("Item (" + url + ") exists already, update not supported!");
    auto row = std::make_shared<std::unordered_map<std::string, std::shared_ptr<DataType>>>();
    (*row)["url"] = std::make_shared<TextDataType>(url);
    (*row)["data"] = std::make_shared<BinaryDataType>(data);
    YV_LOG_DEBUG(nullptr, "Saving in DB = %s", url.c_str());
    return dataSource->Persist(BinaryGroup, row);
}

void DownloadRepository::setItem(DownloadItem::Ptr item) {
    if (!item) YV_THROW_LOGGED(nullptr, "No download item given");
    writeQueueRow(item);
    // Cache only after the write: an item whose row never reached the file must be fetched again.
    cacheItem(item);
}

void DownloadRepository::storeItem(const std::string& url, std::shared_ptr<std::vector<char>> data) {
    DownloadItem::Ptr item;
    // One transaction holds both rows, so a failure of the second write does not leave bytes that
    // no queue row names.
    dataSource->runInTransaction([&]() {
        item = std::make_shared<DownloadItem>(url, saveItem(url, std::move(data)));
        writeQueueRow(item);
    });
    // A throw from the transaction skips this line, so an item that was not stored is not cached.
    cacheItem(item);
}

// Leaves the cache alone, so that storeItem can write inside its transaction and cache after it.
void DownloadRepository::writeQueueRow(const DownloadItem::Ptr& item) {
    auto row = std::make_shared<std::unordered_map<std::string, std::string>>();
    (*row)["url"] = item->getUrl();
    (*row)["binaryId"] = item->getBinaryId();
    dataSource->Persist(QueueGroup, row);
}

// The cache gives the row id and the id gives the bytes, all read into memory. Null means an
// unknown URL, a missing row, or a row whose "data" is absent or not binary.
std::shared_ptr<std::vector<char>> DownloadRepository::readItem(const std::string& url) {
    const auto item = findItemByUrl(url);
    if (!item) return nullptr;
    const auto row = dataSource->GetMixedRowById(BinaryGroup, item->getBinaryId());
    if (!row) return nullptr;
    const auto found = row->find("data");
    if (found == row->end()) return nullptr;
    const auto binary = std::dynamic_pointer_cast<BinaryDataType>(found->second);
    return binary ? binary->getData() : nullptr;
}

std::shared_ptr<utils::ByteSource> DownloadRepository::openItem(const std::string& url) {
    const auto item = findItemByUrl(url);
    return item ? dataSource->openBinaryValue(BinaryGroup, item->getBinaryId(), "data") : nullptr;
}

unsigned long long DownloadRepository::getLargestItem() const {
    return largestItem;
}

// Adds a row and replaces none. While the values are loaded, a second save under a key leaves the
// first value in force, so a caller that wants to change a value calls removeUserValue first.
void DownloadRepository::saveUserValue(const std::string& key, const std::string& value) {
    auto row = std::make_shared<std::unordered_map<std::string, std::string>>();
    (*row)[key] = value;
    const auto rowId = dataSource->Persist(UserGroup, row);
    // Values not yet loaded need no update here: the next load reads this row with the others.
    if (userValuesLoaded) {
        userValues.emplace(key, value);
        userRowIds[key].push_back(rowId);
    }
}

// Gives "" both for an unknown key and for a stored empty value.
std::string DownloadRepository::getUserValue(const std::string& key) {
    loadUserValues();
    const auto found = userValues.find(key);
    return found == userValues.end() ? std::string() : found->second;
}

// Deletes each row known to hold the key, since repeated saves make several. Whole rows go, which
// suits saveUserValue's one key to a row.
void DownloadRepository::removeUserValue(const std::string& key) {
    loadUserValues();
    const auto found = userRowIds.find(key);
    if (found == userRowIds.end()) return;
    // A copy, because forgetUserValues clears the map that found points into.
    const auto rowIds = found->second;
    // Dropped before the deletes, so that if one throws, the next use reads what the data source
    // still holds.
    forgetUserValues();
    for (const auto& rowId : rowIds) dataSource->Delete(rowId);
}

void DownloadRepository::saveSideloadTrack(MediaTrack::Ptr track) {
    if (!track) YV_THROW_LOGGED(nullptr, "No side-loaded track given");
    if (findItemByUrl(track->getUrl())) {
        YV_LOG_WARN(nullptr, "Ignoring saving of URL %s as its already saved", track->getUrl().c_str());
        return;
    }
    for (const auto& cached : sideloadTracks) {
        if (cached->getUrl() == track->getUrl()) {
            YV_LOG_DEBUG(nullptr, "Track %s url = %s is already saved in DB", cached->getId().c_str(),
                         cached->getUrl().c_str());
            return;
        }
    }
    // The type is stored as its enum number and cast back in createSideloadTrack, so renumbering
    // MediaTrackType would change what stored rows mean.
    auto row = std::make_shared<std::unordered_map<std::string, std::string>>();
    (*row)["tracktype"] = utils::toString<int>(static_cast<int>(track->getType()));
    (*row)["name"] = track->getName();
    (*row)["language"] = track->getLanguage();
    (*row)["bitrate"] = utils::toString<int>(track->getBitrate());
    (*row)["url"] = track->getUrl();
    (*row)["trackid"] = track->getId();
    dataSource->Persist(SideloadGroup, row);
    sideloadTracks.push_back(track);
}

std::vector<MediaTrack::Ptr> DownloadRepository::getSideloadTracks() {
    return sideloadTracks;
}

void DownloadRepository::runInTransaction(const std::function<void()>& work) {
    // Tracks are only appended, so the count is enough to undo: with 2 before and 3 saved by work,
    // the catch cuts 5 back to 2.
    const auto sideloadCount = sideloadTracks.size();
    try {
        dataSource->runInTransaction([&] {
            // Makes work read the user values afresh, inside the transaction, instead of using
            // ones cached before it.
            forgetUserValues();
            work();
        });
    } catch (...) {
        // The file no longer holds what work saved, so neither may the caches: the user values are
        // read again on next use, and the tracks saved by work are dropped.
        forgetUserValues();
        sideloadTracks.resize(sideloadCount);
        throw;
    }
}

void DownloadRepository::checkWritable() {
    const auto sqlite = std::dynamic_pointer_cast<dataaccess::SQLiteDataSource>(dataSource);
    // Another store says that it cannot write when it is written.
    if (sqlite) sqlite->checkWritable();
}

void DownloadRepository::forgetUserValues() {
    userValuesLoaded = false;
    userValues.clear();
    userRowIds.clear();
}

std::vector<DownloadItem::Ptr> DownloadRepository::readItemsFromDataSource() {
    std::vector<DownloadItem::Ptr> stored;
    for (const auto& row : dataSource->Get(QueueGroup, nullptr)) {
        const auto url = valueOf(row, "url");
        const auto binaryId = valueOf(row, "binaryId");
        // A row that lacks either value does not say where bytes are: its item counts as not stored.
        if (url.empty() || binaryId.empty()) continue;
        stored.push_back(std::make_shared<DownloadItem>(url, binaryId));
    }
    return stored;
}

std::vector<MediaTrack::Ptr> DownloadRepository::getSideloadedTracksFromDataSource() {
    std::vector<MediaTrack::Ptr> tracks;
    for (auto row : dataSource->Get(SideloadGroup, nullptr)) tracks.push_back(createSideloadTrack(row));
    return tracks;
}

// Reads the columns that saveSideloadTrack writes. A row without a track id gets its URL as the
// id.
MediaTrack::Ptr DownloadRepository::createSideloadTrack(DataSource::RowPtr& row) {
    const auto url = valueOf(row, "url");
    const auto trackId = valueOf(row, "trackid");
    auto track = std::make_shared<SideloadTrack>(trackId.empty() ? url : trackId);
    track->setUrl(url);
    track->setType(static_cast<MediaTrackType>(utils::stringToType<int>(valueOf(row, "tracktype"))));
    track->setName(valueOf(row, "name"));
    track->setLanguage(valueOf(row, "language"));
    track->setBitrate(utils::stringToType<int>(valueOf(row, "bitrate")));
    return track;
}

// Fills local maps and swaps them in at the end, so a read that throws leaves the members and the
// flag as they were.
void DownloadRepository::loadUserValues() {
    if (userValuesLoaded) return;
    std::unordered_map<std::string, std::string> values;
    std::unordered_map<std::string, std::vector<std::string>> rowIds;
    for (const auto& row : dataSource->Get(UserGroup, nullptr)) {
        const auto rowId = valueOf(row, RowIdKey);
        for (const auto& entry : *row) {
            // The row's own id stands among its columns and is not a user value.
            if (entry.first == RowIdKey) continue;
            // Keeps the first value read for a key, while the next line collects the ids of all
            // its rows for removeUserValue.
            values.emplace(entry.first, entry.second);
            rowIds[entry.first].push_back(rowId);
        }
    }
    userValues.swap(values);
    userRowIds.swap(rowIds);
    userValuesLoaded = true;
}

// The list grows only when the map takes the URL, so both hold the same items: adding A, B and A
// again leaves A and B, with the first A kept.
void DownloadRepository::cacheItem(const DownloadItem::Ptr& item) {
    if (itemsByUrl.emplace(item->getUrl(), item).second) items.push_back(item);
}

}  // namespace yv::core::downloads
