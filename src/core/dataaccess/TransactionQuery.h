#pragma once

/// Begins, commits or rolls back the write transaction that holds one row's writes together, or the
/// savepoint that does so inside a caller's larger transaction.
///
/// Beginning takes the write lock at once, so no other connection writes until the commit or rollback.
/// A failed begin, commit, savepoint or release is thrown by the store's failure rule; a failed rollback
/// is only logged, since it runs while another failure is on its way to the caller. ProbeWrite, inside a
/// transaction, writes a record and undoes it at once, so that a file that cannot be written fails it
/// with the store's failure rule and nothing is left. One thread, one call.

#include <memory>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class TransactionQuery : public SQLiteQuery<int> {
public:
    enum class Step { Begin, Commit, Rollback, Savepoint, Release, RollbackToSavepoint, ProbeWrite };

    TransactionQuery(std::shared_ptr<SQLiteConnection> database, Step step);
    int Execute() override;

private:
    Step step;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
