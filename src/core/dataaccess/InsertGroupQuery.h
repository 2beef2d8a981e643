#pragma once

/// Inserts a group of that name and returns the group of that name read back, the last when there are
/// several. One thread, one call; failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/DataGroup.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class InsertGroupQuery : public SQLiteQuery<DataGroup::Ptr> {
public:
    InsertGroupQuery(std::shared_ptr<SQLiteConnection> database, std::string name);
    DataGroup::Ptr Execute() override;

private:
    std::string name;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
