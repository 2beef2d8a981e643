#pragma once

/// Lets a test reach the database connection that a downloader opens, to cap how far its file grows.

#include <sqlite3.h>

namespace yv::test {

/// While it exists, remembers the connection of every database opened; connection() gives the last.
class NextDatabaseConnection {
public:
    NextDatabaseConnection();
    ~NextDatabaseConnection();
    NextDatabaseConnection(const NextDatabaseConnection&) = delete;
    NextDatabaseConnection& operator=(const NextDatabaseConnection&) = delete;

    sqlite3* connection() const;
};

/// Lets the database grow by at most this many pages beyond its current size.
void limitDatabaseGrowth(sqlite3* connection, long long pages);

}  // namespace yv::test
