#include "core/dataaccess/FindRowByIdQuery.h"

#include <string>
#include <utility>

namespace yv::core::dataaccess {

namespace {

// Literals, which no exit destroys while another thread still reads a row.
const char* const allValuesSql =
    "select v.id, v.textValue, v.column_id, v.row_id, v.group_id, c.name as columnName, v.binaryValue, "
    "v.binaryValueSize from row_values v inner join columns c on v.column_id = c.id where v.row_id = ?";
const char* const valueRangeSql =
    "select v.id, v.textValue, v.column_id, v.row_id, v.group_id, c.name as columnName, v.binaryValue, "
    "v.binaryValueSize from row_values v inner join columns c on v.column_id = c.id where v.row_id = ? "
    "and v.id between ? and ?";

}  // namespace

FindRowByIdQuery::FindRowByIdQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId)
    : rowId(std::move(rowId)), database(std::move(database)) {}

FindRowByIdQuery::FindRowByIdQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId, ValueIdRange valueIds)
    : rowId(std::move(rowId)), ranged(true), valueIds(valueIds), database(std::move(database)) {}

DataRow::Ptr FindRowByIdQuery::Execute() {
    DataRow::Ptr row;
    run(
        database, ranged ? valueRangeSql : allValuesSql,
        [this](SQLite::Statement& statement) {
            statement.bind(1, rowId);
            if (!ranged) return;
            statement.bind(2, static_cast<int64_t>(valueIds.first));
            statement.bind(3, static_cast<int64_t>(valueIds.second));
        },
        [&](SQLite::Statement& statement) {
            if (!row) row = std::make_shared<DataRow>();
            auto value = std::make_shared<DataValue>();
            row->addValue(value);
            value->setId(readId(statement.getColumn(0)));
            value->setTextValue(readText(statement.getColumn(1)));
            value->setColumnId(readId(statement.getColumn(2)));
            value->setRowId(readId(statement.getColumn(3)));
            value->setGroupId(readId(statement.getColumn(4)));
            value->setColumnName(readText(statement.getColumn(5)));
            value->setBinary(readBytes(statement.getColumn(6), statement.getColumn(7)));
            row->setGroupId(value->getGroupId());
            row->setId(value->getRowId());
        });
    return row;
}

}  // namespace yv::core::dataaccess
