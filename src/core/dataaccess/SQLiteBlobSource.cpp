#include "core/dataaccess/SQLiteBlobSource.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <utility>

#include "core/YVException.h"
#include "core/dataaccess/SQLiteDataSource.h"

namespace yv::core::dataaccess {

SQLiteBlobSource::SQLiteBlobSource(std::weak_ptr<SQLiteDataSource> store, SQLiteDataSource& owner, long long valueId)
    : store(std::move(store)), valueId(valueId), handle(owner.blobHandle(valueId)) {
    if (handle) length = static_cast<size_t>(std::max(0, sqlite3_blob_bytes(handle->blob)));
}

SQLiteBlobSource::~SQLiteBlobSource() {
    // Declared before the guard, so that a store whose last owner this is goes after the lock is given back.
    const auto owner = store.lock();
    if (!owner) return;
    std::lock_guard<std::recursive_mutex> guard(owner->lock);
    handle.reset();
    owner->openSources.erase(this);
}

size_t SQLiteBlobSource::size() const {
    return length;
}

size_t SQLiteBlobSource::read(size_t offset, char* out, size_t wanted) {
    if (offset >= length || wanted == 0) return 0;
    const auto owner = store.lock();
    if (!owner) throw YVException("The store of the value is gone");
    std::lock_guard<std::recursive_mutex> guard(owner->lock);
    if (detached || !owner->facade) throw YVException("DataSource is closed");
    if (!handle || !handle->blob) handle = owner->blobHandle(valueId);
    if (!handle) throw YVException("The stored value holds no bytes any more");
    // SQLite counts a value's bytes in int; a value never holds more.
    const size_t count = std::min({wanted, length - offset, static_cast<size_t>(INT_MAX)});
    const int result = sqlite3_blob_read(handle->blob, out, static_cast<int>(count), static_cast<int>(offset));
    if (result != SQLITE_OK) {
        handle.reset();
        throw YVException(std::string("The stored value cannot be read: ") + sqlite3_errstr(result));
    }
    return count;
}

void SQLiteBlobSource::release() {
    const auto owner = store.lock();
    if (!owner) return;
    std::lock_guard<std::recursive_mutex> guard(owner->lock);
    // For every value of the store: the read lock is the connection's, and goes only with the last
    // handle open on it, so readers of other values that let go in turn would never all let go at once.
    owner->closeBlobHandles();
    handle.reset();
}

void SQLiteBlobSource::detach() {
    handle.reset();
    detached = true;
}

}  // namespace yv::core::dataaccess
