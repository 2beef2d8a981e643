#include "core/dataaccess/InsertGroupQuery.h"

#include <utility>

#include "core/dataaccess/FindGroupByNameQuery.h"

namespace yv::core::dataaccess {

InsertGroupQuery::InsertGroupQuery(std::shared_ptr<SQLiteConnection> database, std::string name)
    : name(std::move(name)), database(std::move(database)) {}

DataGroup::Ptr InsertGroupQuery::Execute() {
    runChange(database, "insert into groups (name) values(?)",
              [this](SQLite::Statement& statement) { statement.bind(1, name); });
    return FindGroupByNameQuery(database, name).Execute();
}

}  // namespace yv::core::dataaccess
