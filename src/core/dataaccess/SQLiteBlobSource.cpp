#include "core/dataaccess/SQLiteBlobSource.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <utility>

#include "core/YVException.h"
#include "core/dataaccess/SQLiteDataFacade.h"
#include "core/dataaccess/SQLiteDataSource.h"

namespace yv::core::dataaccess {

namespace {

const char* const kDatabase = "main";
const char* const kTable = "row_values";
const char* const kColumn = "binaryValue";

}  // namespace

SQLiteBlobSource::SQLiteBlobSource(std::weak_ptr<SQLiteDataSource> store, sqlite3* database, long long valueId)
    : store(std::move(store)), valueId(valueId) {
    const int opened = sqlite3_blob_open(database, kDatabase, kTable, kColumn, valueId, 0, &blob);
    // SQLite refuses a value that is not text or a blob with SQLITE_ERROR: a NULL, no bytes.
    if (opened == SQLITE_ERROR) {
        closeHandle();
        return;
    }
    if (opened != SQLITE_OK) {
        closeHandle();
        throw YVException(std::string("The stored value cannot be opened: ") + sqlite3_errstr(opened));
    }
    length = static_cast<size_t>(std::max(0, sqlite3_blob_bytes(blob)));
}

SQLiteBlobSource::~SQLiteBlobSource() {
    // Declared before the guard, so that a store whose last owner this is goes after the lock is given back.
    const auto owner = store.lock();
    if (!owner) return;
    std::lock_guard<std::recursive_mutex> guard(owner->lock);
    closeHandle();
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
    if (!blob) {
        const int opened = sqlite3_blob_open(owner->facade->getHandle(), kDatabase, kTable, kColumn, valueId, 0, &blob);
        if (opened != SQLITE_OK) {
            closeHandle();
            throw YVException(std::string("The stored value cannot be opened: ") + sqlite3_errstr(opened));
        }
    }
    // SQLite counts a value's bytes in int; a value never holds more.
    const size_t count = std::min({wanted, length - offset, static_cast<size_t>(INT_MAX)});
    const int result = sqlite3_blob_read(blob, out, static_cast<int>(count), static_cast<int>(offset));
    if (result != SQLITE_OK) {
        closeHandle();
        throw YVException(std::string("The stored value cannot be read: ") + sqlite3_errstr(result));
    }
    return count;
}

void SQLiteBlobSource::release() {
    const auto owner = store.lock();
    if (!owner) return;
    std::lock_guard<std::recursive_mutex> guard(owner->lock);
    closeHandle();
}

void SQLiteBlobSource::detach() {
    closeHandle();
    detached = true;
}

void SQLiteBlobSource::closeHandle() {
    if (blob) sqlite3_blob_close(blob);
    blob = nullptr;
}

}  // namespace yv::core::dataaccess
