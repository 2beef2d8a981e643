#include "core/dataaccess/FindLiveRowQuery.h"

#include <utility>

namespace yv::core::dataaccess {

FindLiveRowQuery::FindLiveRowQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId, std::string groupId)
    : rowId(std::move(rowId)), groupId(std::move(groupId)), database(std::move(database)) {}

bool FindLiveRowQuery::Execute() {
    bool found = false;
    run(
        database, "select id from rows where id=? and group_id=? and is_deleted=0",
        [this](SQLite::Statement& statement) {
            statement.bind(1, rowId);
            statement.bind(2, groupId);
        },
        [&](SQLite::Statement&) { found = true; });
    return found;
}

}  // namespace yv::core::dataaccess
