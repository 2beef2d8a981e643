#include "core/dataaccess/FindBinaryValueQuery.h"

#include <algorithm>
#include <utility>

namespace yv::core::dataaccess {

namespace {

// The last value of the column wins, as it does when the whole row is read. SQLite gives the length
// of a blob from its record header, without reading the blob.
const char* const placeSql =
    "select v.id, v.binaryValueSize, length(v.binaryValue) from row_values v inner join columns c on "
    "v.column_id = c.id where v.row_id = ? and c.name = ? and v.binaryValue is not null order by v.id desc limit 1";

}  // namespace

FindBinaryValueQuery::FindBinaryValueQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId,
                                           std::string column)
    : rowId(std::move(rowId)), column(std::move(column)), database(std::move(database)) {}

BinaryValuePlace FindBinaryValueQuery::Execute() {
    BinaryValuePlace place;
    run(
        database, placeSql,
        [this](SQLite::Statement& statement) {
            statement.bind(1, rowId);
            statement.bind(2, column);
        },
        [&](SQLite::Statement& statement) {
            // As a whole read has it: the stored count, cut to the bytes that are there.
            const long long stored = statement.getColumn(1).getInt64();
            const long long present = statement.getColumn(2).getInt64();
            const long long size = std::max(0LL, std::min(stored, present));
            if (size == 0) return;
            place.valueId = statement.getColumn(0).getInt64();
            place.size = size;
        });
    return place;
}

}  // namespace yv::core::dataaccess
