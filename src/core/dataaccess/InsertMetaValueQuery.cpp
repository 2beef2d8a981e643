#include "core/dataaccess/InsertMetaValueQuery.h"

namespace yv::core::dataaccess {

InsertMetaQuery::InsertMetaQuery(std::shared_ptr<SQLiteConnection> database,
                                 const std::pair<std::string, std::string>& keyValue)
    : keyValue(keyValue), database(std::move(database)) {}

int InsertMetaQuery::Execute() {
    return runChange(database, "insert into meta (key, value) values(?,?)", [this](SQLite::Statement& statement) {
        statement.bind(1, keyValue.first);
        statement.bind(2, keyValue.second);
    });
}

}  // namespace yv::core::dataaccess
