#pragma once

/// An SQLite connection that keeps its prepared statements for reuse, so that a statement run once per
/// stored row is compiled once per connection rather than every time.
///
/// One thread at a time: the owner of the connection keeps its users apart. A statement handed out is
/// reset and its bindings cleared when it is handed out again; the kept statements are finalized before
/// the connection closes.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace yv::core::dataaccess {

class SQLiteConnection : public SQLite::Database {
public:
    SQLiteConnection(const std::string& path, int flags, int busyTimeoutMs, const std::string& vfs);
    ~SQLiteConnection();

    /// Resets the statement that the pointer holds, if any, when the scope ends, so that a finished
    /// statement keeps no lock on the file and no pointer to bytes bound without a copy.
    class ResetOnExit {
    public:
        explicit ResetOnExit(const std::shared_ptr<SQLite::Statement>& statement) : statement(statement) {}
        ~ResetOnExit();
        ResetOnExit(const ResetOnExit&) = delete;
        ResetOnExit& operator=(const ResetOnExit&) = delete;

    private:
        const std::shared_ptr<SQLite::Statement>& statement;
    };

    /// The statement for the text, ready to bind and run; prepared on first use. Throws SQLite::Exception
    /// when it cannot be prepared.
    std::shared_ptr<SQLite::Statement> statement(const std::string& sql);

private:
    std::unordered_map<std::string, std::shared_ptr<SQLite::Statement>> statements;
};

}  // namespace yv::core::dataaccess
