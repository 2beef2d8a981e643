#pragma once

/// Finds the group's column of that exact name, the one read last when there are several, or null.
/// One thread, one call; failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/DataColumn.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class FindColumnByNameQuery : public SQLiteQuery<DataColumn::Ptr> {
public:
    FindColumnByNameQuery(std::shared_ptr<SQLiteConnection> database, std::string name, std::string groupId);
    DataColumn::Ptr Execute() override;

private:
    std::string name;
    std::string groupId;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
