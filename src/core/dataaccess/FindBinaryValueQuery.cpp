#include "core/dataaccess/FindBinaryValueQuery.h"

#include <utility>

namespace yv::core::dataaccess {

namespace {

// The last value of the column wins, as it does when the whole row is read.
const char* const valueSql =
    "select v.id from row_values v inner join columns c on v.column_id = c.id where v.row_id = ? and c.name = ? "
    "order by v.id desc limit 1";
const char* const valueInRangeSql =
    "select v.id from row_values v inner join columns c on v.column_id = c.id where v.row_id = ? and c.name = ? "
    "and v.id between ? and ? order by v.id desc limit 1";

}  // namespace

FindBinaryValueQuery::FindBinaryValueQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId,
                                           std::string column)
    : rowId(std::move(rowId)), column(std::move(column)), database(std::move(database)) {}

FindBinaryValueQuery::FindBinaryValueQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId,
                                           std::string column, ValueIdRange valueIds)
    : rowId(std::move(rowId)),
      column(std::move(column)),
      ranged(true),
      valueIds(valueIds),
      database(std::move(database)) {}

long long FindBinaryValueQuery::Execute() {
    long long valueId = 0;
    run(
        database, ranged ? valueInRangeSql : valueSql,
        [this](SQLite::Statement& statement) {
            statement.bind(1, rowId);
            statement.bind(2, column);
            if (!ranged) return;
            statement.bind(3, static_cast<int64_t>(valueIds.first));
            statement.bind(4, static_cast<int64_t>(valueIds.second));
        },
        [&](SQLite::Statement& statement) { valueId = statement.getColumn(0).getInt64(); });
    return valueId;
}

}  // namespace yv::core::dataaccess
