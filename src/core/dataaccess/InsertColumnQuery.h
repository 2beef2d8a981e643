#pragma once

/// Inserts a column of that name into the group and returns the column read back. One thread, one call;
/// failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/DataColumn.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class InsertColumnQuery : public SQLiteQuery<DataColumn::Ptr> {
public:
    InsertColumnQuery(std::shared_ptr<SQLiteConnection> database, std::string name, std::string groupId);
    DataColumn::Ptr Execute() override;

private:
    std::string name;
    std::string groupId;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
