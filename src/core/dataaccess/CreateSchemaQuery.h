#pragma once

/// Applies the store's fixed schema to a connection: the tables and indexes when missing, and the page size
/// and journal mode of the connection. A failure stops at the failing statement and is thrown as a
/// YVException with SQLite's message; one thread, one call.

#include <memory>
#include <string>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class CreateSchemaQuery : private SQLiteQuery<int> {
public:
    CreateSchemaQuery(std::shared_ptr<SQLiteConnection> database);
    int Execute() override;

private:
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
