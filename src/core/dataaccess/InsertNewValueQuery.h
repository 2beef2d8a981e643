#pragma once

/// Inserts one value with its text and bytes; the bytes are bound without a copy and must stay unchanged
/// while the query runs. One thread, one call; failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/DataValue.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class InsertNewValueQuery : public SQLiteQuery<int> {
public:
    InsertNewValueQuery(std::shared_ptr<SQLiteConnection> database, std::shared_ptr<DataValue> value);
    int Execute() override;

private:
    std::shared_ptr<DataValue> value;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
