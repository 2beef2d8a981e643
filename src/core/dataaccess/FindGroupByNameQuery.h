#pragma once

/// Finds the group of that name, the one read last when there are several, or null. One thread, one call;
/// failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/DataGroup.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class FindGroupByNameQuery : public SQLiteQuery<DataGroup::Ptr> {
public:
    FindGroupByNameQuery(std::shared_ptr<SQLiteConnection> database, std::string name);
    DataGroup::Ptr Execute() override;

private:
    std::string name;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
