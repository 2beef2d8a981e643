#pragma once

/// Inserts a row record into the group and returns the largest row id afterwards, which is the new row's
/// when the insert runs inside a write transaction of the caller. A statement that cannot be prepared
/// leaves as SQLite::Exception, an id that cannot be read as YVException; one thread, one call.

#include <memory>
#include <string>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class InsertRowRecordQuery : public SQLiteQuery<std::string> {
public:
    InsertRowRecordQuery(std::shared_ptr<SQLiteConnection> database, std::string groupId);
    std::string Execute() override;

private:
    std::string groupId;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
