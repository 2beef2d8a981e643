#include "core/dataaccess/FindValueRowsQuery.h"

namespace yv::core::dataaccess {

FindValueRowsQuery::FindValueRowsQuery(std::shared_ptr<SQLiteConnection> database, long long afterValueId)
    : afterValueId(afterValueId), database(std::move(database)) {}

std::vector<std::pair<long long, long long>> FindValueRowsQuery::Execute() {
    std::vector<std::pair<long long, long long>> values;
    run(
        database, "select id, row_id from row_values where id > ? order by id",
        [this](SQLite::Statement& statement) { statement.bind(1, static_cast<int64_t>(afterValueId)); },
        [&](SQLite::Statement& statement) {
            values.emplace_back(statement.getColumn(0).getInt64(), statement.getColumn(1).getInt64());
        });
    return values;
}

}  // namespace yv::core::dataaccess
