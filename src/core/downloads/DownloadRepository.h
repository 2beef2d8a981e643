#pragma once

/// The storage of one download: one database file with the groups "queue" (which URLs are stored
/// and where their bytes are), "binary" (the bytes), "user" (named text values of the downloader)
/// and "sideloadedTracks" (tracks that the application added by URL), with in-memory caches of the
/// stored items, the user values and the side-loaded tracks.
///
/// Owned by the download queue and shared with the downloader. Used by one thread at a time and
/// takes no lock; a second repository over the same file (the offline server's) shares only the
/// file. Every write has reached the store when its operation returns; store failures pass out
/// unchanged, and an item is cached only once its "queue" row is written, so a failed write leaves
/// the item to be fetched again.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/dataaccess/DataSource.h"
#include "core/downloads/DownloadItem.h"
#include "core/media/playlist/MediaTrack.h"
#include "core/utils/ByteSource.h"

namespace yv::core::downloads {

class DownloadRepository {
public:
    explicit DownloadRepository(const std::string& path);

    std::vector<DownloadItem::Ptr> getItems();
    /// The number of stored items, as getItems().size() gives it, without copying the items.
    size_t getItemCount();
    /// The cached items from the one at index first on, in the order of getItems(): the items that
    /// findItemByUrl knows, so that what is counted as stored is what the queue skips as stored.
    std::vector<DownloadItem::Ptr> getItemsFrom(size_t first);
    DownloadItem::Ptr findItemByUrl(const std::string& url);
    /// Stores the bytes in "binary" and returns their row id. Throws std::logic_error for a URL
    /// that is stored already.
    std::string saveItem(const std::string& url, std::shared_ptr<std::vector<char>> data);
    void setItem(DownloadItem::Ptr item);
    /// saveItem and setItem in one write transaction, so that a fetched item costs one commit: either both
    /// rows are stored and the item is cached, or neither row is stored.
    void storeItem(const std::string& url, std::shared_ptr<std::vector<char>> data);
    std::shared_ptr<std::vector<char>> readItem(const std::string& url);
    /// The stored bytes of the item, to be read in pieces where they lie; null where readItem gives null.
    std::shared_ptr<utils::ByteSource> openItem(const std::string& url);
    /// The most bytes that one item may have: the largest value that the store could hold when the
    /// file was opened.
    unsigned long long getLargestItem() const;

    void saveUserValue(const std::string& key, const std::string& value);
    /// The value saved first under the key; "" when none was saved.
    std::string getUserValue(const std::string& key);
    /// Removes every saved value of the key, so that the key reads as never saved.
    void removeUserValue(const std::string& key);

    void saveSideloadTrack(media::playlist::MediaTrack::Ptr track);
    std::vector<media::playlist::MediaTrack::Ptr> getSideloadTracks();

    /// Runs the writes that work makes through this repository as one transaction of the store: all
    /// of them are stored when work returns, none when it throws, and the exception passes on. The
    /// user values and side-loaded tracks that work saved are then forgotten by the caches too. The
    /// user values that work reads are those of the file under the transaction's write lock, which
    /// another connection may have changed since they were last read.
    void runInTransaction(const std::function<void()>& work);
    /// Inside runInTransaction: throws the store's Error::Ptr (401) when the file cannot be written,
    /// as a read-only file, or a file in a folder where no journal can be made; writes nothing.
    void checkWritable();

private:
    std::vector<DownloadItem::Ptr> readItemsFromDataSource();
    std::vector<media::playlist::MediaTrack::Ptr> getSideloadedTracksFromDataSource();
    media::playlist::MediaTrack::Ptr createSideloadTrack(dataaccess::DataSource::RowPtr& row);
    void loadUserValues();
    void forgetUserValues();
    void writeQueueRow(const DownloadItem::Ptr& item);
    void cacheItem(const DownloadItem::Ptr& item);

    std::shared_ptr<dataaccess::DataSource> dataSource;
    std::vector<DownloadItem::Ptr> items;
    std::unordered_map<std::string, DownloadItem::Ptr> itemsByUrl;
    bool userValuesLoaded = false;
    std::unordered_map<std::string, std::string> userValues;
    std::unordered_map<std::string, std::vector<std::string>> userRowIds;
    std::vector<media::playlist::MediaTrack::Ptr> sideloadTracks;
    unsigned long long largestItem = 0;
};

}  // namespace yv::core::downloads
