/*
 * Stores rows of named text and binary values in one SQLite database file, sorted into groups, and
 * reads them back as maps. Reads turn the facade's DataRow records into maps; writes go the other
 * way through persistRecord, which wraps each of them in a WriteTransaction. A recursive mutex
 * guards the facade pointer, the transaction flag and the tables of open blob sources, and the
 * helpers that touch these rely on their caller holding it. Closing must detach the blob sources
 * before it resets the facade; after that, validateState makes reads and writes throw.
 */
#include "core/dataaccess/SQLiteDataSource.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "core/Error.h"
#include "core/Log.h"
#include "core/YVException.h"
#include "core/dataaccess/BinaryDataType.h"
#include "core/dataaccess/SQLiteBlobSource.h"
#include "core/dataaccess/SQLiteDataFacade.h"
#include "core/dataaccess/TextDataType.h"
#include "core/utils/StringUtils.h"

namespace yv::core::dataaccess {

namespace {

const char* const idKey = "id";
constexpr int statementFailedCode = 401;
const char* const journalSuffix = "-journal";
const char* const memoryDatabaseName = ":memory:";
// SQLite reads a name with this start as a URI, which may name a database kept only in memory, and
// which neither purge nor the temporary directory would read as the path of the file.
const char* const uriPrefix = "file:";

/// Whether SQLite would keep the database under this name as a file that outlives the connection.
bool namesAPersistentFile(const std::string& path) {
    // rfind from position 0 tests the start alone, so "file:a.db" is refused while
    // "data/file:a.db" passes. SQLite takes an empty name for a temporary database that it deletes
    // on close.
    return !path.empty() && path != memoryDatabaseName && path.rfind(uriPrefix, 0) != 0;
}

/// One write transaction on the facade, or a savepoint when the caller's transaction is open: rolled back
/// unless committed, also when the commit fails.
class WriteTransaction {
public:
    // If the begin or the savepoint throws, the object was never constructed, so its destructor
    // does not run and tries no rollback of a transaction that did not open.
    WriteTransaction(SQLiteDataFacade& facade, bool nested) : facade(facade), nested(nested) {
        if (nested) {
            facade.setSavepoint();
        } else {
            facade.beginTransaction();
        }
    }
    ~WriteTransaction() {
        if (!open) return;
        // The destructor may run while another exception unwinds the stack, and a second one
        // leaving it would end the program, so a failed rollback is only logged.
        try {
            if (nested) {
                facade.rollbackToSavepoint();
            } else {
                facade.rollbackTransaction();
            }
        } catch (...) {
            YV_LOG_ERROR(nullptr, "Rollback failed");
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit() {
        if (nested) {
            facade.releaseSavepoint();
        } else {
            facade.commitTransaction();
        }
        // Reached only when the release or commit returned; had it thrown, open would still be
        // true and the destructor would roll back.
        open = false;
    }

private:
    SQLiteDataFacade& facade;
    const bool nested;
    bool open = true;
};

std::shared_ptr<DataValue> makeValue(const std::string& columnName) {
    auto value = std::make_shared<DataValue>();
    value->setColumnName(columnName);
    return value;
}

}  // namespace

std::shared_ptr<DataSource> DataSource::create(std::string path) {
    return std::make_shared<SQLiteDataSource>(std::move(path));
}

// Loads the whole row to reach one value and serves the bytes from memory. A missing row, a
// missing column, a text value and a binary value without data all give null.
std::shared_ptr<utils::ByteSource> DataSource::openBinaryValue(const std::string& group, const std::string& rowId,
                                                               const std::string& column) {
    const auto row = GetMixedRowById(group, rowId);
    if (!row) return nullptr;
    const auto found = row->find(column);
    if (found == row->end()) return nullptr;
    const auto binary = std::dynamic_pointer_cast<BinaryDataType>(found->second);
    if (!binary || !binary->getData()) return nullptr;
    return std::make_shared<utils::MemoryByteSource>(binary->getData());
}

SQLiteDataSource::SQLiteDataSource(std::string path) : dbPath(std::move(path)) {
    // Checked first, so that a refused name neither changes SQLITE_TMPDIR nor opens a connection.
    if (!namesAPersistentFile(dbPath)) {
        YV_THROW_LOGGED(nullptr, "Not the path of a database file that outlives its store: '" + dbPath + "'");
    }
    setupSQLiteTmpDirectory();
    facade = std::make_shared<SQLiteDataFacade>(dbPath);
}

SQLiteDataSource::~SQLiteDataSource() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The facade member is destroyed only after this body, so the blob handles close while their
    // connection still exists.
    detachOpenSources();
}

// The handles need an explicit close because the map holds them weakly: clearing it would not
// close one that a source still owns.
void SQLiteDataSource::detachOpenSources() {
    for (SQLiteBlobSource* source : openSources) source->detach();
    openSources.clear();
    closeBlobHandles();
    blobHandles.clear();
}

void SQLiteDataSource::closeBlobHandles() {
    for (auto& entry : blobHandles) {
        // An expired entry has no handle left to close. Entries stay in the map here, and
        // blobHandle replaces one whose handle has no blob any more.
        if (auto handle = entry.second.lock()) handle->close();
    }
}

std::shared_ptr<SQLiteBlobHandle> SQLiteDataSource::blobHandle(long long valueId) {
    // How many remembered handles make a sweep for those that no source holds any more.
    constexpr size_t handlesSweep = 64;
    const auto found = blobHandles.find(valueId);
    if (found != blobHandles.end()) {
        auto handle = found->second.lock();
        // A handle closed by closeBlobHandles can still be kept alive by a source, so being alive
        // is not enough for reuse: its blob must be set too.
        if (handle && handle->blob) return handle;
    }
    sqlite3_blob* blob = nullptr;
    // The value id serves as the rowid in row_values, and the 0 before the output pointer opens
    // the blob for reading only.
    const int opened = sqlite3_blob_open(facade->getHandle(), "main", "row_values", "binaryValue", valueId, 0, &blob);
    // SQLite refuses a value that is neither text nor a blob with SQLITE_ERROR: a NULL, no bytes.
    if (opened != SQLITE_OK) sqlite3_blob_close(blob);
    if (opened == SQLITE_ERROR) return nullptr;
    if (opened != SQLITE_OK) {
        throw YVException(std::string("The stored value cannot be opened: ") + sqlite3_errstr(opened));
    }
    // With 64 entries remembered, the next new handle first drops the expired ones. Live ones
    // stay, so the map can grow past 64.
    if (blobHandles.size() >= handlesSweep) {
        for (auto entry = blobHandles.begin(); entry != blobHandles.end();) {
            entry = entry->second.expired() ? blobHandles.erase(entry) : std::next(entry);
        }
    }
    auto handle = std::make_shared<SQLiteBlobHandle>(blob);
    blobHandles[valueId] = handle;
    return handle;
}

std::shared_ptr<utils::ByteSource> SQLiteDataSource::openBinaryValue(const std::string& group, const std::string& rowId,
                                                                     const std::string& column) {
    auto self = weak_from_this();
    // The weak pointer is expired when no shared pointer owns the store. A source would then have
    // no owner to refer to, so the value is read into memory instead.
    if (self.expired()) return DataSource::openBinaryValue(group, rowId, column);
    std::lock_guard<std::recursive_mutex> guard(lock);
    validateState();
    // Row and column alone pick the value; the group serves only the fallback above. A result of 0
    // stands for no value.
    const long long valueId = facade->findBinaryValue(rowId, column);
    if (valueId == 0) return nullptr;
    auto source = std::make_shared<SQLiteBlobSource>(std::move(self), *this, valueId);
    // A plain pointer that owns nothing: it lets detachOpenSources reach the source, while shared
    // pointers alone decide how long the source lives.
    openSources.insert(source.get());
    return source->size() > 0 ? source : nullptr;
}

void SQLiteDataSource::setupSQLiteTmpDirectory() {
    const std::string directory = utils::extractPath(dbPath);
    if (directory.empty()) {
        YV_LOG_WARN(this,
                    "Cannot extract path from give fullPath  = %s, SQLite will use './' as temporary directory which "
                    "might not be accessible on all platforms",
                    dbPath.c_str());
        return;
    }
    // The last argument lets the new value replace an old one, so among several stores the one
    // opened last sets the directory. A failure shows only in the log and does not stop the
    // opening.
    const int result = setenv("SQLITE_TMPDIR", directory.c_str(), 1);
    YV_LOG_DEBUG(this, "Setting SQLITE_TMPDIR to %s return %d", directory.c_str(), result);
}

// A null facade is the one sign of a closed store, so callers take the lock before this check and
// keep it until they are done with the facade.
void SQLiteDataSource::validateState() const {
    if (!facade) throw YVException("DataSource is closed");
}

// Reading creates no group: an unknown name gives no rows, whereas persistRecord inserts it. The
// caller holds the lock.
std::vector<DataRow::Ptr> SQLiteDataSource::findRows(const std::string& group, const Criteria::Ptr& criteria) {
    validateState();
    YV_LOG_INFO(nullptr, "Fetching records from group=%s with %s criteria", group.c_str(),
                criteria ? "NOT NULL" : "NULL");
    const DataGroup::Ptr groupRecord = facade->findGroupByName(group);
    if (!groupRecord) {
        YV_LOG_INFO(nullptr, "Failed to find group=%s, returning empty collection ...", group.c_str());
        return {};
    }
    return facade->getRowsByGroupId(groupRecord->getId(), criteria);
}

DataSource::RowCollection SQLiteDataSource::Get(std::string group, Criteria::Ptr criteria) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return covertToMap(findRows(group, criteria));
}

DataSource::MixedRowCollection SQLiteDataSource::GetMixedRows(std::string group, Criteria::Ptr criteria) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return covertToMixedRowCollection(findRows(group, criteria));
}

// Gives null when no row is found for the id. The unnamed group takes no part in the search.
DataSource::MixedRowPtr SQLiteDataSource::GetMixedRowById(const std::string&, const std::string& rowId) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    validateState();
    const DataRow::Ptr record = facade->findRowById(rowId);
    return record ? convertToMixedRow(record) : nullptr;
}

// The conversion is passed as a function because it needs the group's id, known only once
// persistRecord has found or made the group inside its transaction.
std::string SQLiteDataSource::Persist(std::string group, RowPtr row) {
    return persistRecord(group, [&](const DataGroup::Ptr& groupRecord) { return convertToRow(row, groupRecord); });
}

std::string SQLiteDataSource::Persist(std::string group, MixedRowPtr row) {
    return persistRecord(group, [&](const DataGroup::Ptr& groupRecord) { return convertToRow(row, groupRecord); });
}

template <typename Convert>
std::string SQLiteDataSource::persistRecord(const std::string& group, Convert convert) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    validateState();
    // SQLite does not nest BEGIN, so inside runInTransaction this write takes a savepoint. A true
    // flag means this thread's own transaction, as the lock keeps other threads out.
    WriteTransaction transaction(*facade, inTransaction);
    const DataGroup::Ptr groupRecord = CreateGroupIfNotExists(group);
    DataRow::Ptr record;
    try {
        record = convert(groupRecord);
        refuseUnlessStorable(record, group);
    } catch (const YVException&) {
        // The group made for a refused row stays, as it would for a row that was stored.
        transaction.commit();
        throw;
    }
    // An empty id asks for a new row; any other was confirmed by refuseUnlessStorable. The id must
    // be set before updateOrInsertValues, which copies it into each value it inserts.
    if (record->getId().empty()) {
        // A row made here has no stored values, so there is nothing to match.
        record->setId(facade->insertRowRecord(record->getGroupId()));
    } else {
        populateExistingValueIds(record);
    }
    updateOrInsertValues(record);
    transaction.commit();
    return record->getId();
}

// The id does not count as a value, so a map holding just "id" is refused. Both checks come before
// the first write of the row, so a refusal leaves nothing but the group to commit.
void SQLiteDataSource::refuseUnlessStorable(const DataRow::Ptr& record, const std::string& group) {
    if (record->getValues().empty()) {
        YV_THROW_LOGGED(nullptr, "Failed to insert or update rowId. Values collection is not specified!");
    }
    if (!record->getId().empty() && !facade->isLiveRowOfGroup(record->getId(), record->getGroupId())) {
        YV_THROW_LOGGED(nullptr, "No live row with id=" + record->getId() + " in group=" + group);
    }
}

DataGroup::Ptr SQLiteDataSource::CreateGroupIfNotExists(const std::string& group) {
    DataGroup::Ptr record = facade->findGroupByName(group);
    if (!record) record = facade->insertNewGroup(group);
    if (!record) YV_THROW_LOGGED(nullptr, "Failed to create group=" + group);
    return record;
}

DataRow::Ptr SQLiteDataSource::convertToRow(const RowPtr& row, const DataGroup::Ptr& group) const {
    auto record = std::make_shared<DataRow>();
    record->setGroupId(group->getId());
    // A missing map holds no values, and is refused like an empty one.
    if (!row) return record;
    for (const auto& entry : *row) {
        // A map of "id" = "7" and "name" = "Ann" becomes a record with id 7 and the single value
        // name. With an empty "id" the record id stays empty, and persistRecord inserts a new row.
        if (entry.first == idKey) {
            record->setId(entry.second);
            continue;
        }
        auto value = makeValue(entry.first);
        value->setTextValue(entry.second);
        record->addValue(value);
    }
    return record;
}

DataRow::Ptr SQLiteDataSource::convertToRow(const MixedRowPtr& row, const DataGroup::Ptr& group) const {
    auto record = std::make_shared<DataRow>();
    record->setGroupId(group->getId());
    // A missing map holds no values, and is refused like an empty one.
    if (!row) return record;
    for (const auto& entry : *row) {
        const auto* text = dynamic_cast<const TextDataType*>(entry.second.get());
        if (entry.first == idKey) {
            // A null pointer fails the cast too, so an id that is null or binary is refused
            // instead of being read as a request for a new row.
            if (!text) YV_THROW_LOGGED(nullptr, "Non string type provided in 'id' field");
            record->setId(text->getString());
            continue;
        }
        // An entry that is neither text nor binary, a null pointer included, is still added under
        // its column name, with neither text nor bytes set.
        auto value = makeValue(entry.first);
        if (text) {
            value->setTextValue(text->getString());
        } else if (const auto* bytes = dynamic_cast<const BinaryDataType*>(entry.second.get())) {
            value->setBinary(bytes->getData());
        }
        record->addValue(value);
    }
    return record;
}

// Matching by column name decides between update and insert. With a and b stored and a record
// naming b and c, b takes its stored id and is updated, c keeps an empty id and is inserted, and a
// is left untouched.
void SQLiteDataSource::populateExistingValueIds(const DataRow::Ptr& record) {
    const DataRow::Ptr stored = facade->findRowById(record->getId());
    if (!stored) return;
    for (const auto& value : record->getValues()) {
        for (const auto& storedValue : stored->getValues()) {
            if (storedValue->getColumnName() == value->getColumnName()) value->setId(storedValue->getId());
        }
    }
}

void SQLiteDataSource::updateOrInsertValues(const DataRow::Ptr& record) {
    for (const auto& value : record->getValues()) {
        if (!value->getId().empty()) {
            facade->updateValue(value);
            continue;
        }
        DataColumn::Ptr column = facade->findColumnByName(value->getColumnName(), record->getGroupId());
        // Columns are looked up within the group and made on first use, so a new name in a row's
        // map extends the group.
        if (!column) column = facade->insertNewColumn(value->getColumnName(), record->getGroupId());
        if (!column) YV_THROW_LOGGED(nullptr, "Failed to create column=" + value->getColumnName());
        value->setColumnId(column->getId());
        value->setGroupId(record->getGroupId());
        value->setRowId(record->getId());
        facade->insertNewValue(value);
    }
}

DataSource::RowCollection SQLiteDataSource::covertToMap(const std::vector<DataRow::Ptr>& records) const {
    RowCollection rows;
    rows.reserve(records.size());
    for (const auto& record : records) {
        auto row = std::make_shared<Row>();
        (*row)[idKey] = record->getId();
        // Only text is carried over; the bytes of binary values are returned by GetMixedRows.
        for (const auto& value : record->getValues()) (*row)[value->getColumnName()] = value->getTextValue();
        rows.push_back(row);
    }
    return rows;
}

DataSource::MixedRowPtr SQLiteDataSource::convertToMixedRow(const DataRow::Ptr& record) const {
    auto row = std::make_shared<MixedRow>();
    (*row)[idKey] = std::make_shared<TextDataType>(record->getId());
    for (const auto& value : record->getValues()) {
        // Text wins over bytes. A value with empty text and no bytes gets no entry, whereas
        // covertToMap keeps its column with an empty string.
        if (!value->getTextValue().empty()) {
            (*row)[value->getColumnName()] = std::make_shared<TextDataType>(value->getTextValue());
        } else if (auto bytes = value->getBinary()) {
            (*row)[value->getColumnName()] = std::make_shared<BinaryDataType>(bytes);
        }
    }
    return row;
}

DataSource::MixedRowCollection SQLiteDataSource::covertToMixedRowCollection(
    const std::vector<DataRow::Ptr>& records) const {
    MixedRowCollection rows;
    rows.reserve(records.size());
    for (const auto& record : records) rows.push_back(convertToMixedRow(record));
    return rows;
}

void SQLiteDataSource::Delete(std::string rowId) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    validateState();
    facade->markRowAsDeleted(rowId);
}

void SQLiteDataSource::runInTransaction(const std::function<void()>& work) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    validateState();
    // A nested call joins the outer transaction, which alone decides whether its writes are
    // stored.
    if (inTransaction) {
        work();
        return;
    }
    // Held here, so that a close inside work cannot take the connection from under the transaction.
    const std::shared_ptr<SQLiteDataFacade> transactionFacade = facade;
    WriteTransaction transaction(*transactionFacade, false);
    // Set only once the transaction has begun, so a failed begin leaves it false. It is cleared on
    // both ways out, or later writes would take savepoints with no transaction around them.
    inTransaction = true;
    try {
        work();
        // Work may have closed the store; this then throws, and the transaction is rolled back
        // instead of committed.
        validateState();
    } catch (...) {
        inTransaction = false;
        throw;
    }
    inTransaction = false;
    transaction.commit();
}

void SQLiteDataSource::close() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!facade) return;
    // SQLite closes no connection that still has a blob handle open.
    detachOpenSources();
    // Drops the store's share only: inside runInTransaction the connection lives on until that
    // call has rolled back.
    facade.reset();
    YV_LOG_DEBUG(nullptr, "DataSource closed");
}

long long SQLiteDataSource::getLargestBinaryValue() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    validateState();
    return facade->getLargestBinaryValue();
}

void SQLiteDataSource::checkWritable() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    validateState();
    if (!inTransaction) YV_THROW_LOGGED(nullptr, "The check for writing runs inside a transaction");
    try {
        facade->probeWrite();
    } catch (const Error::Ptr& error) {
        const std::string description = "The database file " + dbPath + " cannot be written: " +
                                        (error ? error->getErrorDescription() : std::string("unknown failure"));
        YV_LOG_ERROR(nullptr, "%s", description.c_str());
        // The code of the cause is kept, so a full database stays 402; 401 is used when the caught
        // pointer is null.
        throw Error::Builder(error ? error->getErrorCode() : statementFailedCode)
            .setErrorDescription(description)
            .build();
    }
}

void SQLiteDataSource::purge() {
    YV_LOG_DEBUG(nullptr, "Purging database %s", dbPath.c_str());
    // Comes first, so that the store gives up its connection before the file beneath it is
    // deleted.
    close();
    removeFile(dbPath, true);
    // For data/app.db this is data/app.db-journal. In its default journal mode SQLite deletes that
    // file when a transaction ends, so its absence is normal and earns no warning.
    removeFile(dbPath + journalSuffix, false);
}

void SQLiteDataSource::removeFile(const std::string& path, bool mustExist) {
    if (std::remove(path.c_str()) == 0) {
        YV_LOG_DEBUG(nullptr, "Database file deleted : %s", path.c_str());
        return;
    }
    // Saved at once, since later calls, logging among them, may change errno.
    const int error = errno;
    // A file already gone counts as deleted, so a repeated purge succeeds; other failures, such as
    // a denied permission, throw.
    if (error == ENOENT) {
        if (mustExist) {
            const std::string text = path + ":" + std::strerror(error);
            YV_LOG_WARN(nullptr, "File not found = %s", text.c_str());
        }
        return;
    }
    YV_THROW_LOGGED(nullptr, "Error while deleting file: " + path + " : Error code = " + utils::toString<int>(error) +
                                 " : " + std::strerror(error));
}

}  // namespace yv::core::dataaccess
