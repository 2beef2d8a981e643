#pragma once

/// Reads every stored value of the row with that id, of any group and deleted or not, or null when none is
/// stored. It scans all values. One thread, one call; failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/DataRow.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class FindRowByIdQuery : public SQLiteQuery<DataRow::Ptr> {
public:
    FindRowByIdQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId);
    DataRow::Ptr Execute() override;

private:
    std::string rowId;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
