#include "core/dataaccess/GetMetaValuesQuery.h"

#include <utility>

namespace yv::core::dataaccess {

GetMetaValuesQuery::GetMetaValuesQuery(std::shared_ptr<SQLiteConnection> database) : database(std::move(database)) {}

std::unordered_map<std::string, std::string> GetMetaValuesQuery::Execute() {
    std::unordered_map<std::string, std::string> values;
    run(
        database, "select * from meta", [](SQLite::Statement&) {},
        [&](SQLite::Statement& statement) {
            values[readText(statement.getColumn(0))] = readText(statement.getColumn(1));
        });
    return values;
}

}  // namespace yv::core::dataaccess
