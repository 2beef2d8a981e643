#pragma once

/// Marks the row deleted, keeping its values; returns the count of changed rows. One thread, one call;
/// failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class MarkRowAsDeletedQuery : public SQLiteQuery<int> {
public:
    MarkRowAsDeletedQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId);
    int Execute() override;

private:
    std::string rowId;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
