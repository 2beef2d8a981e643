#pragma once

/// The data store over one SQLite database file.
///
/// It owns its facade, and so its connection, until close or purge. Any thread may call it, and threads
/// may share one store: a lock keeps its operations apart, so close and purge wait for a running one.
/// Each Persist is one transaction (a savepoint inside runInTransaction): on any failure nothing of the
/// row is stored, except the group that a refused row created. Several stores may be open over one file, in one
/// process or several: an operation that meets another connection's lock waits for it up to five seconds, and only
/// then fails with Error 401 "database is locked". Reading writes nothing, also no temporary file, so a store on a
/// full disk is read as on any other. Opening points SQLITE_TMPDIR, process-wide, at the file's directory.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/dataaccess/DataGroup.h"
#include "core/dataaccess/DataRow.h"
#include "core/dataaccess/DataSource.h"

namespace yv::core::dataaccess {

class SQLiteBlobSource;
struct SQLiteBlobHandle;
class SQLiteDataFacade;

class SQLiteDataSource : public DataSource, public std::enable_shared_from_this<SQLiteDataSource> {
public:
    /// Refuses the names that DataSource::create refuses.
    explicit SQLiteDataSource(std::string path);
    ~SQLiteDataSource() override;
    SQLiteDataSource(const SQLiteDataSource&) = delete;
    SQLiteDataSource& operator=(const SQLiteDataSource&) = delete;

    RowCollection Get(std::string group, Criteria::Ptr criteria) override;
    MixedRowCollection GetMixedRows(std::string group, Criteria::Ptr criteria) override;
    MixedRowPtr GetMixedRowById(const std::string& group, const std::string& rowId) override;
    std::string Persist(std::string group, RowPtr row) override;
    std::string Persist(std::string group, MixedRowPtr row) override;
    void Delete(std::string rowId) override;
    /// Runs the writes that work makes through this store as one transaction: all of them are stored
    /// when work returns, none when it throws, and the exception passes on. A write inside fails alone
    /// as it would outside. Other threads' operations on the store wait until it ends.
    void runInTransaction(const std::function<void()>& work) override;
    void close() override;
    /// Also removes the journal file beside the database, so that no stale journal meets a new file.
    void purge() override;
    /// The most bytes that one binary value may have, as the file was opened.
    long long getLargestBinaryValue();
    /// Inside runInTransaction: throws Error::Ptr 401, naming the file, when the file cannot be written
    /// (a read-only file, or a folder in which no journal can be made). Writes nothing.
    void checkWritable();
    /// Reads the value where it lies, through SQLite's blob handle, when the store is owned by a shared
    /// pointer; otherwise as the base does. Closing the store ends every source it gave out.
    std::shared_ptr<utils::ByteSource> openBinaryValue(const std::string& group, const std::string& rowId,
                                                       const std::string& column) override;

private:
    friend class SQLiteBlobSource;

    void detachOpenSources();
    /// Closes every handle that sources hold, so that the connection holds no read lock on the file;
    /// each source takes a handle again at its next read. The caller holds the lock.
    void closeBlobHandles();
    /// The open handle of the value, shared with every source that holds it; null for a value that
    /// holds no bytes. Throws YVException when it cannot be opened. The caller holds the lock.
    std::shared_ptr<SQLiteBlobHandle> blobHandle(long long valueId);
    void setupSQLiteTmpDirectory();
    void validateState() const;
    DataGroup::Ptr CreateGroupIfNotExists(const std::string& group);
    DataRow::Ptr convertToRow(const RowPtr& row, const DataGroup::Ptr& group) const;
    DataRow::Ptr convertToRow(const MixedRowPtr& row, const DataGroup::Ptr& group) const;
    /// Runs a Persist once the row map is converted by convert; the caller holds the lock.
    template <typename Convert>
    std::string persistRecord(const std::string& group, Convert convert);
    void refuseUnlessStorable(const DataRow::Ptr& record, const std::string& group);
    void populateExistingValueIds(const DataRow::Ptr& record);
    void updateOrInsertValues(const DataRow::Ptr& record);
    RowCollection covertToMap(const std::vector<DataRow::Ptr>& records) const;
    MixedRowPtr convertToMixedRow(const DataRow::Ptr& record) const;
    MixedRowCollection covertToMixedRowCollection(const std::vector<DataRow::Ptr>& records) const;
    std::vector<DataRow::Ptr> findRows(const std::string& group, const Criteria::Ptr& criteria);
    void removeFile(const std::string& path, bool mustExist);

    std::string dbPath;
    std::shared_ptr<SQLiteDataFacade> facade;
    /// Recursive, so that the writes of runInTransaction's work take it again on the same thread.
    std::recursive_mutex lock;
    /// Whether the thread holding the lock runs runInTransaction's work.
    bool inTransaction = false;
    /// The sources given out that are still alive, which a close must end before the connection goes.
    std::unordered_set<SQLiteBlobSource*> openSources;
    /// The handles that sources hold, by value id.
    std::unordered_map<long long, std::weak_ptr<SQLiteBlobHandle>> blobHandles;
};

}  // namespace yv::core::dataaccess
