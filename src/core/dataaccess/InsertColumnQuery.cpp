#include "core/dataaccess/InsertColumnQuery.h"

#include <utility>

#include "core/dataaccess/FindColumnByNameQuery.h"

namespace yv::core::dataaccess {

InsertColumnQuery::InsertColumnQuery(std::shared_ptr<SQLiteConnection> database, std::string name, std::string groupId)
    : name(std::move(name)), groupId(std::move(groupId)), database(std::move(database)) {}

DataColumn::Ptr InsertColumnQuery::Execute() {
    runChange(database, "insert into columns (name, group_id)  values (?, ?);", [this](SQLite::Statement& statement) {
        statement.bind(1, name);
        statement.bind(2, groupId);
    });
    return FindColumnByNameQuery(database, name, groupId).Execute();
}

}  // namespace yv::core::dataaccess
