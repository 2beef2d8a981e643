#include "core/dataaccess/InsertNewValueQuery.h"

#include <utility>

namespace yv::core::dataaccess {

InsertNewValueQuery::InsertNewValueQuery(std::shared_ptr<SQLiteConnection> database, std::shared_ptr<DataValue> value)
    : value(std::move(value)), database(std::move(database)) {}

int InsertNewValueQuery::Execute() {
    const auto bytes = value->getBinary();
    return runChange(database,
                     "insert into row_values (textValue, column_id, row_id, group_id, binaryValue, binaryValueSize) "
                     "values (?,?,?,?,?,?)",
                     [&](SQLite::Statement& statement) {
                         statement.bind(1, value->getTextValue());
                         statement.bind(2, value->getColumnId());
                         statement.bind(3, value->getRowId());
                         statement.bind(4, value->getGroupId());
                         bindBytes(statement, 5, 6, bytes);
                     });
}

}  // namespace yv::core::dataaccess
