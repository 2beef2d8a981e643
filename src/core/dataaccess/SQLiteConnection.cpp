#include "core/dataaccess/SQLiteConnection.h"

namespace yv::core::dataaccess {

namespace {

// Searches compose their text from the criteria, so the kinds of statement are bounded only by this.
constexpr size_t maxKeptStatements = 32;

}  // namespace

SQLiteConnection::ResetOnExit::~ResetOnExit() {
    if (!statement) return;
    statement->tryReset();
    try {
        statement->clearBindings();
    } catch (const SQLite::Exception&) {
        // Clearing only fails on a misuse that the next hand-out's reset reports again.
    }
}

SQLiteConnection::SQLiteConnection(const std::string& path, int flags, int busyTimeoutMs, const std::string& vfs)
    : SQLite::Database(path, flags, busyTimeoutMs, vfs) {}

SQLiteConnection::~SQLiteConnection() = default;

std::shared_ptr<SQLite::Statement> SQLiteConnection::statement(const std::string& sql) {
    auto found = statements.find(sql);
    if (found != statements.end()) {
        // The result of the last run is not wanted: its failure, if any, has been reported already.
        found->second->tryReset();
        found->second->clearBindings();
        return found->second;
    }
    auto statement = std::make_shared<SQLite::Statement>(*this, sql);
    if (statements.size() < maxKeptStatements) statements.emplace(sql, statement);
    return statement;
}

}  // namespace yv::core::dataaccess
