#pragma once

/// The base of every query of the store: one statement (or a short fixed sequence) run once on a shared
/// connection, and the rule by which a failure of SQLite reaches the caller.
///
/// A query object lives for one call on the thread that made it and keeps the connection alive while it
/// runs. Failures are thrown as Error::Ptr: 402 when SQLite reports a full database, 401 otherwise; what
/// the statement changed before it failed is left to the enclosing transaction.

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Log.h"
#include "core/dataaccess/SQLiteConnection.h"
#include "core/utils/StringUtils.h"

namespace yv::core::dataaccess {

/// SQLite's result code for a database or disk that is full.
constexpr int SQLiteFullErrorCode = 13;
constexpr int StatementFailedErrorCode = 401;
constexpr int DatabaseFullErrorCode = 402;

/// A text column read whole, zero bytes inside it included; NULL reads as the empty text.
inline std::string readText(const SQLite::Column& column) {
    if (column.isNull()) return std::string();
    const char* text = column.getText();
    return std::string(text, static_cast<std::size_t>(column.getBytes()));
}

/// An id column as decimal text; NULL reads as "0".
inline std::string readId(const SQLite::Column& column) {
    return utils::toString<int>(column.getInt());
}

/// The bytes of a stored value, or null for a text value (a stored size of 0). The copy never reaches past
/// the blob, whatever size is stored beside it.
inline std::shared_ptr<std::vector<char>> readBytes(const SQLite::Column& blob, const SQLite::Column& size) {
    const long long storedSize = size.getInt64();
    if (storedSize == 0) return nullptr;
    const char* data = static_cast<const char*>(blob.getBlob());
    const long long count = std::max(0LL, std::min<long long>(storedSize, blob.getBytes()));
    return std::make_shared<std::vector<char>>(data, data + count);
}

/// Binds a value's bytes and their count without copying them: NULL and 0 for a text value. The bytes must
/// stay unchanged until the statement has run.
inline void bindBytes(SQLite::Statement& statement, int blobIndex, int sizeIndex,
                      const std::shared_ptr<std::vector<char>>& bytes) {
    if (!bytes) {
        statement.bindNoCopy(blobIndex, static_cast<const void*>(nullptr), 0);
        statement.bind(sizeIndex, 0);
        return;
    }
    if (bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw Error::Builder(StatementFailedErrorCode).setErrorDescription("Value too large to store").build();
    }
    const int count = static_cast<int>(bytes->size());
    statement.bindNoCopy(blobIndex, static_cast<const void*>(bytes->data()), count);
    statement.bind(sizeIndex, count);
}

template <typename T>
class SQLiteQuery {
public:
    virtual T Execute() = 0;

protected:
    /// Never returns: throws the failure as an Error::Ptr. The statement is null when it was never prepared.
    [[noreturn]] void handleException(std::shared_ptr<SQLite::Statement> statement, SQLite::Exception& exception) {
        const int errorCode = statement ? statement->getErrorCode() : exception.getErrorCode();
        const int extendedCode = statement ? statement->getExtendedErrorCode() : exception.getExtendedErrorCode();
        YV_LOG_ERROR(nullptr,
                     "Exception while creating statement:  %s, statement error code = %d extended error code = %d",
                     exception.what(), errorCode, extendedCode);
        const int code =
            statement && errorCode == SQLiteFullErrorCode ? DatabaseFullErrorCode : StatementFailedErrorCode;
        throw Error::Builder(code).setErrorDescription(exception.what()).build();
    }

    /// Logs, prepares and runs one statement: bind(statement) binds its parameters, row(statement) reads
    /// each result row. Any SQLite failure on the way is thrown by handleException.
    template <typename Bind, typename Row>
    void run(const std::shared_ptr<SQLiteConnection>& database, const char* sqlText, Bind bind, Row row) {
        runStatement(database, sqlText, bind, [&](SQLite::Statement& statement) {
            while (statement.executeStep()) row(statement);
        });
    }

    /// run() for a statement that returns no rows; the result is the count of changed rows.
    template <typename Bind>
    int runChange(const std::shared_ptr<SQLiteConnection>& database, const char* sqlText, Bind bind) {
        return runStatement(database, sqlText, bind, [](SQLite::Statement& statement) { return statement.exec(); });
    }

private:
    template <typename Bind, typename Use>
    auto runStatement(const std::shared_ptr<SQLiteConnection>& database, const char* sqlText, Bind& bind, Use use) {
        const std::string sql = sqlText;
        YV_LOG_INFO(nullptr, "Executing query=%s", sql.c_str());
        std::shared_ptr<SQLite::Statement> statement;
        SQLiteConnection::ResetOnExit reset(statement);
        try {
            statement = database->statement(sql);
            bind(*statement);
            return use(*statement);
        } catch (SQLite::Exception& exception) {
            handleException(statement, exception);
        }
    }
};

}  // namespace yv::core::dataaccess
