#pragma once

/// The bytes of one binary value of an SQLite store, read in pieces through SQLite's blob handle as
/// they are asked for, so that a reader of a large value holds only the piece it reads.
///
/// Made by SQLiteDataSource::openBinaryValue. It does not keep its store alive: once the store is
/// closed or released, a read throws YVException. Reads take the store's lock, so a source may be
/// read on another thread than the store's other users, one thread at a time. The handle stays open
/// between reads, so that each read goes on where the last ended instead of walking the value's
/// pages from its start; while it is open the file is read-locked, so an owner that pauses long
/// calls release(), and the next read opens it again.

#include <sqlite3.h>

#include <cstddef>
#include <memory>

#include "core/utils/ByteSource.h"

namespace yv::core::dataaccess {

class SQLiteDataSource;

class SQLiteBlobSource final : public utils::ByteSource {
public:
    /// Opens the value's handle, which tells its length without reading it. Called under the store's
    /// lock; throws YVException when the value cannot be opened. A value that holds no bytes (NULL,
    /// as a value of no bytes may be stored) has the length 0.
    SQLiteBlobSource(std::weak_ptr<SQLiteDataSource> store, sqlite3* database, long long valueId);
    ~SQLiteBlobSource() override;
    SQLiteBlobSource(const SQLiteBlobSource&) = delete;
    SQLiteBlobSource& operator=(const SQLiteBlobSource&) = delete;

    size_t size() const override;
    size_t read(size_t offset, char* out, size_t length) override;
    void release() override;

    /// The store closes: the handle goes, and every later read fails. Called under the store's lock.
    void detach();

private:
    void closeHandle();

    std::weak_ptr<SQLiteDataSource> store;
    const long long valueId;
    size_t length = 0;
    sqlite3_blob* blob = nullptr;
    bool detached = false;
};

}  // namespace yv::core::dataaccess
