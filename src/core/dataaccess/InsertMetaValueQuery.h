#pragma once

/// Stores one meta record (key, value) and returns the count of inserted records. One thread, one call;
/// failures are thrown by the store's failure rule.

#include <memory>
#include <string>
#include <utility>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class InsertMetaQuery : public SQLiteQuery<int> {
public:
    InsertMetaQuery(std::shared_ptr<SQLiteConnection> database, const std::pair<std::string, std::string>& keyValue);
    int Execute() override;

private:
    std::pair<std::string, std::string> keyValue;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
