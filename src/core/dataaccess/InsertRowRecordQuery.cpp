#include "core/dataaccess/InsertRowRecordQuery.h"

#include <utility>

#include "core/YVException.h"

namespace yv::core::dataaccess {

InsertRowRecordQuery::InsertRowRecordQuery(std::shared_ptr<SQLiteConnection> database, std::string groupId)
    : groupId(std::move(groupId)), database(std::move(database)) {}

std::string InsertRowRecordQuery::Execute() {
    const std::string insertSql = "insert into rows (group_id) values (?)";
    auto statement = database->statement(insertSql);
    SQLiteConnection::ResetOnExit resetInsert(statement);
    YV_LOG_INFO(nullptr, "Executing query=%s", insertSql.c_str());
    try {
        statement->bind(1, groupId);
        statement->exec();
    } catch (SQLite::Exception& exception) {
        handleException(statement, exception);
    }
    try {
        const std::string maxIdSql = "select max(id) as id from rows";
        YV_LOG_INFO(nullptr, "Executing query=%s", maxIdSql.c_str());
        std::shared_ptr<SQLite::Statement> maxId;
        SQLiteConnection::ResetOnExit resetMaxId(maxId);
        maxId = database->statement(maxIdSql);
        if (!maxId->executeStep()) throw SQLite::Exception("no row id after the insert");
        return utils::toString<int>(maxId->getColumn(0).getInt());
    } catch (SQLite::Exception& exception) {
        YV_LOG_ERROR(nullptr, "Failed to execute query. Error=%s", exception.what());
        throw YVException(exception.what());
    }
}

}  // namespace yv::core::dataaccess
