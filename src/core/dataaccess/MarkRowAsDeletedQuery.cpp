#include "core/dataaccess/MarkRowAsDeletedQuery.h"

#include <utility>

namespace yv::core::dataaccess {

MarkRowAsDeletedQuery::MarkRowAsDeletedQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId)
    : rowId(std::move(rowId)), database(std::move(database)) {}

int MarkRowAsDeletedQuery::Execute() {
    return runChange(database, "update rows set is_deleted=1 where id= ? ",
                     [this](SQLite::Statement& statement) { statement.bind(1, rowId); });
}

}  // namespace yv::core::dataaccess
