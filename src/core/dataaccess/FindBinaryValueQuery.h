#pragma once

/// Finds which value holds one row's binary value, without reading it: its id names it to SQLite's
/// blob reader. Nothing is read from the value's record past its row and column, since the bytes
/// lie before the rest and SQLite would walk all of them to reach what follows.

#include <memory>
#include <string>
#include <utility>

#include "core/dataaccess/SQLiteConnection.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

/// The first and last id of a row's values, which bound the search to them.
using ValueIdRange = std::pair<long long, long long>;

/// The id of the row's last value in the column, 0 when it has none.
class FindBinaryValueQuery : public SQLiteQuery<long long> {
public:
    FindBinaryValueQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId, std::string column);
    FindBinaryValueQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId, std::string column,
                         ValueIdRange valueIds);
    long long Execute() override;

private:
    std::string rowId;
    std::string column;
    bool ranged = false;
    ValueIdRange valueIds;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
