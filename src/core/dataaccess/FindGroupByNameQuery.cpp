#include "core/dataaccess/FindGroupByNameQuery.h"

#include <utility>

namespace yv::core::dataaccess {

FindGroupByNameQuery::FindGroupByNameQuery(std::shared_ptr<SQLiteConnection> database, std::string name)
    : name(std::move(name)), database(std::move(database)) {}

DataGroup::Ptr FindGroupByNameQuery::Execute() {
    DataGroup::Ptr group;
    run(
        database, "select * from groups where name=?",
        [this](SQLite::Statement& statement) { statement.bind(1, name); },
        [&](SQLite::Statement& statement) {
            group = std::make_shared<DataGroup>();
            group->setId(readId(statement.getColumn(0)));
            group->setName(readText(statement.getColumn(1)));
        });
    return group;
}

}  // namespace yv::core::dataaccess
