#pragma once

/// Reads every stored value of the row with that id, of any group and deleted or not, or null when none is
/// stored. Given the range of value ids that holds all of the row's values, it reads only that range;
/// otherwise it scans all values. One thread, one call; failures are thrown by the store's failure rule.

#include <memory>
#include <string>
#include <utility>

#include "core/dataaccess/DataRow.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class FindRowByIdQuery : public SQLiteQuery<DataRow::Ptr> {
public:
    /// The first and last value ids of a range that holds all of the row's values.
    using ValueIdRange = std::pair<long long, long long>;

    FindRowByIdQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId);
    FindRowByIdQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId, ValueIdRange valueIds);
    DataRow::Ptr Execute() override;

private:
    std::string rowId;
    bool ranged = false;
    ValueIdRange valueIds;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
