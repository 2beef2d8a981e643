#pragma once

/// Replaces the text and the bytes of the stored value with that id; returns the count of changed values.
/// One thread, one call; failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/DataValue.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class UpdateValueQuery : public SQLiteQuery<int> {
public:
    UpdateValueQuery(std::shared_ptr<SQLiteConnection> database, std::shared_ptr<DataValue> value);
    int Execute() override;

private:
    std::shared_ptr<DataValue> value;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
