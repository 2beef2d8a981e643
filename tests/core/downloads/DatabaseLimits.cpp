/*
 * Reaches connections that other code opens through SQLite's automatic extensions, which run for
 * each new connection. Each guard class registers its callback in the constructor and cancels it
 * in the destructor. The callbacks get no context argument, so they share file-level variables
 * with the classes, and two guards of one kind cannot hold separate values. The free functions
 * query a given connection or open a file themselves.
 */
#include "DatabaseLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace yv::test {

namespace {

sqlite3* captured = nullptr;

int capture(sqlite3* connection, const char**, const sqlite3_api_routines*) {
    captured = connection;
    return SQLITE_OK;
}

int lengthLimit = 0;

int limitLength(sqlite3* connection, const char**, const sqlite3_api_routines*) {
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, lengthLimit);
    return SQLITE_OK;
}

long long firstNumber(sqlite3* connection, const char* query, long long otherwise) {
    sqlite3_stmt* statement = nullptr;
    long long number = otherwise;
    if (sqlite3_prepare_v2(connection, query, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        number = sqlite3_column_int64(statement, 0);
    }
    // A failed prepare leaves the statement null, which sqlite3_finalize accepts.
    sqlite3_finalize(statement);
    return number;
}

long long pageCount(sqlite3* connection) {
    return firstNumber(connection, "PRAGMA page_count", 0);
}

}  // namespace

NextDatabaseConnection::NextDatabaseConnection() {
    captured = nullptr;
    sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&capture));
}

NextDatabaseConnection::~NextDatabaseConnection() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&capture));
}

sqlite3* NextDatabaseConnection::connection() const {
    return captured;
}

LengthLimitOfNextDatabases::LengthLimitOfNextDatabases(int bytes) {
    lengthLimit = bytes;
    sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&limitLength));
}

LengthLimitOfNextDatabases::~LengthLimitOfNextDatabases() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&limitLength));
}

void limitDatabaseGrowth(sqlite3* connection, long long pages) {
    const auto statement = "PRAGMA max_page_count=" + std::to_string(pageCount(connection) + pages);
    ASSERT_EQ(sqlite3_exec(connection, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

long long storedRowCount(const std::string& path) {
    sqlite3* connection = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        rows = firstNumber(connection, "select count(*) from rows", -1);
    }
    // A failed open usually still hands out a connection, so it is closed on both paths.
    sqlite3_close(connection);
    return rows;
}

}  // namespace yv::test
