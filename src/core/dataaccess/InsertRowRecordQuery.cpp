#include "core/dataaccess/InsertRowRecordQuery.h"

#include <utility>

#include "core/YVException.h"

namespace yv::core::dataaccess {

InsertRowRecordQuery::InsertRowRecordQuery(std::shared_ptr<SQLite::Database> database, std::string groupId)
    : groupId(std::move(groupId)), database(std::move(database)) {}

std::string InsertRowRecordQuery::Execute() {
    const std::string insertSql = "insert into rows (group_id) values (?)";
    auto statement = std::make_shared<SQLite::Statement>(*database, insertSql);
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
        return utils::toString<int>(database->execAndGet(maxIdSql).getInt());
    } catch (SQLite::Exception& exception) {
        YV_LOG_ERROR(nullptr, "Failed to execute query. Error=%s", exception.what());
        throw YVException(exception.what());
    }
}

}  // namespace yv::core::dataaccess
