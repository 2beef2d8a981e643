#pragma once

/// Owns the one SQLite connection of a data store and runs every store operation as one query object.
///
/// Construction opens or creates the file, applies the fixed schema and makes sure the file carries its
/// schema version; it throws SQLite::Exception when the file cannot be opened, YVException when the
/// schema cannot be applied and Error::Ptr when the version record cannot be read or written, and then
/// no facade exists. The facade takes no lock: its owner keeps calls from several threads apart. Each
/// operation throws what its query throws and leaves undoing to the owner's transaction. It also owns an
/// in-memory index of which value ids each row has, which its rollbacks discard.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/DataColumn.h"
#include "core/dataaccess/DataGroup.h"
#include "core/dataaccess/DataRow.h"
#include "core/dataaccess/DataValue.h"
#include "core/dataaccess/FindBinaryValueQuery.h"

struct sqlite3;

namespace yv::core::dataaccess {

class SQLiteConnection;

class SQLiteDataFacade {
public:
    explicit SQLiteDataFacade(std::string path);
    ~SQLiteDataFacade();
    SQLiteDataFacade(const SQLiteDataFacade&) = delete;
    SQLiteDataFacade& operator=(const SQLiteDataFacade&) = delete;

    DataGroup::Ptr findGroupByName(std::string name);
    DataGroup::Ptr insertNewGroup(std::string name);
    DataColumn::Ptr findColumnByName(std::string name, std::string groupId);
    DataColumn::Ptr insertNewColumn(std::string name, std::string groupId);
    std::string insertRowRecord(std::string groupId);
    /// Reads only the row's own values once the index has taken in the values stored since its last use.
    DataRow::Ptr findRowById(std::string rowId);
    void insertNewValue(std::shared_ptr<DataValue> value);
    void updateValue(std::shared_ptr<DataValue> value);
    void markRowAsDeleted(std::string rowId);
    std::vector<DataRow::Ptr> getRowsByGroupId(std::string groupId, Criteria::Ptr criteria);

    bool isLiveRowOfGroup(std::string rowId, std::string groupId);
    /// The id of the row's value in the column, which names its bytes to SQLite's blob reader; 0 when
    /// it has none.
    long long findBinaryValue(const std::string& rowId, const std::string& column);
    /// The connection itself, for SQLite's blob reader; it lives as long as the facade.
    sqlite3* getHandle() const;
    /// The most bytes that one binary value may have: the connection's length limit on a row, as
    /// the file was opened, less room for the rest of the value's row.
    long long getLargestBinaryValue() const;
    /// Takes the write lock of the file until commitTransaction or rollbackTransaction.
    void beginTransaction();
    void commitTransaction();
    /// Never throws; a failure is logged.
    void rollbackTransaction();
    /// Inside a transaction: marks the point that rollbackToSavepoint returns to.
    void setSavepoint();
    void releaseSavepoint();
    /// Undoes the writes since setSavepoint and ends the savepoint; never throws, a failure is logged.
    void rollbackToSavepoint();
    /// Inside a transaction: throws the failure of a write when the file cannot be written; leaves nothing.
    void probeWrite();

private:
    void OpenDatabase(std::string path);
    void createDatabaseSchemasIfNotExists();
    void insertSchemaVersionIfNeeded();

    /// Reads the values stored since the last call into valueIdsByRow.
    void indexNewValues();
    /// Forgets the index, for a rollback may have undone values that it holds.
    void dropValueIndex();

    std::shared_ptr<SQLiteConnection> database;
    long long largestBinaryValue = 0;
    /// For each row (by id), the first and last id of its values, over the values up to indexedValueId. A
    /// value never moves to another row and is never removed, so only values stored later need reading.
    std::unordered_map<long long, std::pair<long long, long long>> valueIdsByRow;
    long long indexedValueId = 0;
};

}  // namespace yv::core::dataaccess
