#pragma once

/// The bytes of one binary value of an SQLite store, read in pieces through SQLite's blob handle as
/// they are asked for, so that a reader of a large value holds only the piece it reads.
///
/// Made by SQLiteDataSource::openBinaryValue. It does not keep its store alive: once the store is
/// closed or released, a read throws YVException. Reads take the store's lock, so a source may be
/// read on another thread than the store's other users, one thread at a time. The sources of one
/// value share one open handle, which stays open between reads: SQLite reaches a position in a
/// large value by walking its pages from the start, and an open handle remembers the pages it has
/// walked, so each read goes on where an earlier one reached instead of walking again. While a
/// handle is open the file is read-locked, so an owner calls release() when it pauses and every
/// few seconds while it reads, so that a writer of the file can pass. The lock is the store's
/// connection's, held while any of its handles is open, so release() closes the handles of every
/// value of the store, and the next read of each source takes a handle again.

#include <sqlite3.h>

#include <cstddef>
#include <memory>

#include "core/utils/ByteSource.h"

namespace yv::core::dataaccess {

class SQLiteDataSource;

/// One open blob handle of a value; closed with the last of its users, under the store's lock.
struct SQLiteBlobHandle {
    explicit SQLiteBlobHandle(sqlite3_blob* blob) : blob(blob) {}
    ~SQLiteBlobHandle() { close(); }
    SQLiteBlobHandle(const SQLiteBlobHandle&) = delete;
    SQLiteBlobHandle& operator=(const SQLiteBlobHandle&) = delete;
    void close() {
        if (blob) sqlite3_blob_close(blob);
        blob = nullptr;
    }

    sqlite3_blob* blob;
};

class SQLiteBlobSource final : public utils::ByteSource {
public:
    /// Takes the value's handle, which tells its length without reading it. Called under the store's
    /// lock; throws YVException when the value cannot be opened. A value that holds no bytes (NULL,
    /// as a value of no bytes may be stored) has the length 0.
    SQLiteBlobSource(std::weak_ptr<SQLiteDataSource> store, SQLiteDataSource& owner, long long valueId);
    ~SQLiteBlobSource() override;
    SQLiteBlobSource(const SQLiteBlobSource&) = delete;
    SQLiteBlobSource& operator=(const SQLiteBlobSource&) = delete;

    size_t size() const override;
    size_t read(size_t offset, char* out, size_t length) override;
    void release() override;

    /// The store closes: the handle goes, and every later read fails. Called under the store's lock.
    void detach();

private:
    std::weak_ptr<SQLiteDataSource> store;
    const long long valueId;
    size_t length = 0;
    std::shared_ptr<SQLiteBlobHandle> handle;
    bool detached = false;
};

}  // namespace yv::core::dataaccess
