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

long long pageCount(sqlite3* connection) {
    sqlite3_stmt* statement = nullptr;
    long long pages = 0;
    if (sqlite3_prepare_v2(connection, "PRAGMA page_count", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        pages = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return pages;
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

void limitDatabaseGrowth(sqlite3* connection, long long pages) {
    const auto statement = "PRAGMA max_page_count=" + std::to_string(pageCount(connection) + pages);
    ASSERT_EQ(sqlite3_exec(connection, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

}  // namespace yv::test
