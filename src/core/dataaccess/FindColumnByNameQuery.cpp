#include "core/dataaccess/FindColumnByNameQuery.h"

#include <utility>

namespace yv::core::dataaccess {

FindColumnByNameQuery::FindColumnByNameQuery(std::shared_ptr<SQLiteConnection> database, std::string name,
                                             std::string groupId)
    : name(std::move(name)), groupId(std::move(groupId)), database(std::move(database)) {}

DataColumn::Ptr FindColumnByNameQuery::Execute() {
    DataColumn::Ptr column;
    run(
        database, "select id, name, group_id from columns where group_id= ? and name=?",
        [this](SQLite::Statement& statement) {
            statement.bind(1, groupId);
            statement.bind(2, name);
        },
        [&](SQLite::Statement& statement) {
            column = std::make_shared<DataColumn>();
            column->setId(readId(statement.getColumn(0)));
            column->setName(readText(statement.getColumn(1)));
            column->setGroupId(readText(statement.getColumn(2)));
        });
    return column;
}

}  // namespace yv::core::dataaccess
