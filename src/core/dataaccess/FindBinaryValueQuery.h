#pragma once

/// Finds where the bytes of one row's binary value lie, without reading them: the id of the value,
/// which names it to SQLite's blob reader, and its length.

#include <memory>
#include <string>

#include "core/dataaccess/SQLiteConnection.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

struct BinaryValuePlace {
    /// 0 when the row has no bytes in the column.
    long long valueId = 0;
    long long size = 0;
};

class FindBinaryValueQuery : public SQLiteQuery<BinaryValuePlace> {
public:
    FindBinaryValueQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId, std::string column);
    BinaryValuePlace Execute() override;

private:
    std::string rowId;
    std::string column;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
