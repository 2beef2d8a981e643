#pragma once

/// Lets a test reach the database connection that a downloader opens, to cap how far its file grows,
/// and count what a database file holds.

#include <sqlite3.h>

#include <string>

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

/// While it exists, every database opened gets this length limit: the most bytes of a text, a blob or a row.
class LengthLimitOfNextDatabases {
public:
    explicit LengthLimitOfNextDatabases(int bytes);
    ~LengthLimitOfNextDatabases();
    LengthLimitOfNextDatabases(const LengthLimitOfNextDatabases&) = delete;
    LengthLimitOfNextDatabases& operator=(const LengthLimitOfNextDatabases&) = delete;
};

/// Lets the database grow by at most this many pages beyond its current size.
void limitDatabaseGrowth(sqlite3* connection, long long pages);

/// The number of rows in the file, live and deleted, of every group; -1 when the file cannot be read.
long long storedRowCount(const std::string& path);

}  // namespace yv::test
