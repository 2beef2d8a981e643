#pragma once

/// Tells whether a live (not deleted) row with that id belongs to the group. One thread, one call;
/// failures are thrown by the store's failure rule.

#include <memory>
#include <string>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class FindLiveRowQuery : public SQLiteQuery<bool> {
public:
    FindLiveRowQuery(std::shared_ptr<SQLiteConnection> database, std::string rowId, std::string groupId);
    bool Execute() override;

private:
    std::string rowId;
    std::string groupId;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
