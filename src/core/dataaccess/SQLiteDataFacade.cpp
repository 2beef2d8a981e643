#include "core/dataaccess/SQLiteDataFacade.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <utility>

#include "core/Log.h"
#include "core/dataaccess/CreateSchemaQuery.h"
#include "core/dataaccess/FindColumnByNameQuery.h"
#include "core/dataaccess/FindGroupByNameQuery.h"
#include "core/dataaccess/FindLiveRowQuery.h"
#include "core/dataaccess/FindRowByIdQuery.h"
#include "core/dataaccess/FindRowsByGroupIdQuery.h"
#include "core/dataaccess/FindValueRowsQuery.h"
#include "core/dataaccess/GetMetaValuesQuery.h"
#include "core/dataaccess/InsertColumnQuery.h"
#include "core/dataaccess/InsertGroupQuery.h"
#include "core/dataaccess/InsertMetaValueQuery.h"
#include "core/dataaccess/InsertNewValueQuery.h"
#include "core/dataaccess/InsertRowRecordQuery.h"
#include "core/dataaccess/MarkRowAsDeletedQuery.h"
#include "core/dataaccess/SQLiteConnection.h"
#include "core/dataaccess/TransactionQuery.h"
#include "core/dataaccess/UpdateValueQuery.h"
#include "core/utils/StringUtils.h"

namespace yv::core::dataaccess {

namespace {

const char* const schemaVersionKey = "schemaVersion";
constexpr int schemaVersion = 1;
// Other connections share the file (a second downloader, the offline server, a backup): a commit
// waits this long for their reads to end, and a read for their commit, before it fails with 401
// "database is locked". Every write of the store is short, so only a stuck connection meets it.
constexpr int busyTimeoutMs = 5000;

}  // namespace

SQLiteDataFacade::SQLiteDataFacade(std::string path) {
    OpenDatabase(std::move(path));
    // A value's row holds its bytes beside a few numbers and an empty text, which take far less than this.
    constexpr long long RestOfRowBytes = 1024;
    largestBinaryValue = sqlite3_limit(database->getHandle(), SQLITE_LIMIT_LENGTH, -1) - RestOfRowBytes;
    createDatabaseSchemasIfNotExists();
    insertSchemaVersionIfNeeded();
}

SQLiteDataFacade::~SQLiteDataFacade() = default;

void SQLiteDataFacade::OpenDatabase(std::string path) {
    YV_LOG_DEBUG(nullptr, "Opening sqlite database @ %s\n", path.c_str());
    try {
        database = std::make_shared<SQLiteConnection>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, busyTimeoutMs,
                                                      std::string());
    } catch (SQLite::Exception& exception) {
        YV_LOG_INFO(nullptr, "Failed to open database! Error=%s\n", exception.what());
        throw exception;
    }
}

long long SQLiteDataFacade::findBinaryValue(const std::string& rowId, const std::string& column) {
    const long long id = utils::stringToType<long long>(rowId);
    // As findRowById: the index serves only an id written as the store writes it.
    if (utils::toString<long long>(id) != rowId) return FindBinaryValueQuery(database, rowId, column).Execute();
    indexNewValues();
    const auto found = valueIdsByRow.find(id);
    if (found == valueIdsByRow.end()) return 0;
    return FindBinaryValueQuery(database, rowId, column, found->second).Execute();
}

sqlite3* SQLiteDataFacade::getHandle() const {
    return database->getHandle();
}

long long SQLiteDataFacade::getLargestBinaryValue() const {
    return largestBinaryValue;
}

void SQLiteDataFacade::createDatabaseSchemasIfNotExists() {
    CreateSchemaQuery(database).Execute();
}

void SQLiteDataFacade::insertSchemaVersionIfNeeded() {
    YV_LOG_DEBUG(nullptr, "Checking if  version record is present ...");
    auto values = GetMetaValuesQuery(database).Execute();
    if (!values[schemaVersionKey].empty()) return;
    YV_LOG_DEBUG(nullptr, "schemaVersion wasn't found, inserting ...");
    const std::pair<std::string, std::string> record(schemaVersionKey, utils::toString<int>(schemaVersion));
    InsertMetaQuery(database, record).Execute();
}

DataGroup::Ptr SQLiteDataFacade::findGroupByName(std::string name) {
    return FindGroupByNameQuery(database, std::move(name)).Execute();
}

DataGroup::Ptr SQLiteDataFacade::insertNewGroup(std::string name) {
    return InsertGroupQuery(database, std::move(name)).Execute();
}

DataColumn::Ptr SQLiteDataFacade::findColumnByName(std::string name, std::string groupId) {
    return FindColumnByNameQuery(database, std::move(name), std::move(groupId)).Execute();
}

DataColumn::Ptr SQLiteDataFacade::insertNewColumn(std::string name, std::string groupId) {
    return InsertColumnQuery(database, std::move(name), std::move(groupId)).Execute();
}

std::string SQLiteDataFacade::insertRowRecord(std::string groupId) {
    return InsertRowRecordQuery(database, std::move(groupId)).Execute();
}

DataRow::Ptr SQLiteDataFacade::findRowById(std::string rowId) {
    const long long id = utils::stringToType<long long>(rowId);
    // Only an id written as the store writes it is sure to compare in SQLite as the number read here.
    if (utils::toString<long long>(id) != rowId) return FindRowByIdQuery(database, std::move(rowId)).Execute();
    indexNewValues();
    const auto found = valueIdsByRow.find(id);
    if (found == valueIdsByRow.end()) return nullptr;
    return FindRowByIdQuery(database, std::move(rowId), found->second).Execute();
}

void SQLiteDataFacade::indexNewValues() {
    for (const auto& value : FindValueRowsQuery(database, indexedValueId).Execute()) {
        const auto entry = valueIdsByRow.emplace(value.second, std::make_pair(value.first, value.first));
        entry.first->second.second = value.first;
        indexedValueId = value.first;
    }
}

void SQLiteDataFacade::dropValueIndex() {
    valueIdsByRow.clear();
    indexedValueId = 0;
}

void SQLiteDataFacade::insertNewValue(std::shared_ptr<DataValue> value) {
    InsertNewValueQuery(database, std::move(value)).Execute();
}

void SQLiteDataFacade::updateValue(std::shared_ptr<DataValue> value) {
    UpdateValueQuery(database, std::move(value)).Execute();
}

void SQLiteDataFacade::markRowAsDeleted(std::string rowId) {
    MarkRowAsDeletedQuery(database, std::move(rowId)).Execute();
}

std::vector<DataRow::Ptr> SQLiteDataFacade::getRowsByGroupId(std::string groupId, Criteria::Ptr criteria) {
    return FindRowsByGroupIdQuery(database, std::move(groupId), std::move(criteria)).Execute();
}

bool SQLiteDataFacade::isLiveRowOfGroup(std::string rowId, std::string groupId) {
    return FindLiveRowQuery(database, std::move(rowId), std::move(groupId)).Execute();
}

void SQLiteDataFacade::beginTransaction() {
    TransactionQuery(database, TransactionQuery::Step::Begin).Execute();
}

void SQLiteDataFacade::commitTransaction() {
    TransactionQuery(database, TransactionQuery::Step::Commit).Execute();
}

void SQLiteDataFacade::rollbackTransaction() {
    dropValueIndex();
    TransactionQuery(database, TransactionQuery::Step::Rollback).Execute();
}

void SQLiteDataFacade::setSavepoint() {
    TransactionQuery(database, TransactionQuery::Step::Savepoint).Execute();
}

void SQLiteDataFacade::releaseSavepoint() {
    TransactionQuery(database, TransactionQuery::Step::Release).Execute();
}

void SQLiteDataFacade::probeWrite() {
    TransactionQuery(database, TransactionQuery::Step::ProbeWrite).Execute();
}

void SQLiteDataFacade::rollbackToSavepoint() {
    dropValueIndex();
    TransactionQuery(database, TransactionQuery::Step::RollbackToSavepoint).Execute();
}

}  // namespace yv::core::dataaccess
