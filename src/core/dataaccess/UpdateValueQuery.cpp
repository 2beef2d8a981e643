#include "core/dataaccess/UpdateValueQuery.h"

#include <utility>

namespace yv::core::dataaccess {

UpdateValueQuery::UpdateValueQuery(std::shared_ptr<SQLiteConnection> database, std::shared_ptr<DataValue> value)
    : value(std::move(value)), database(std::move(database)) {}

int UpdateValueQuery::Execute() {
    // The bytes are replaced with the text: a text written over bytes must read back as that text.
    const auto bytes = value->getBinary();
    return runChange(database, "update row_values set textValue =?, binaryValue =?, binaryValueSize =? where id=?",
                     [&](SQLite::Statement& statement) {
                         statement.bind(1, value->getTextValue());
                         bindBytes(statement, 2, 3, bytes);
                         statement.bind(4, value->getId());
                     });
}

}  // namespace yv::core::dataaccess
