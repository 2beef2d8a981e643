#include "core/dataaccess/TransactionQuery.h"

#include <utility>

namespace yv::core::dataaccess {

namespace {

// SQLite's generic error code, which is what a rollback without an open transaction fails with.
constexpr int noTransactionErrorCode = 1;

}  // namespace

TransactionQuery::TransactionQuery(std::shared_ptr<SQLiteConnection> database, Step step)
    : step(step), database(std::move(database)) {}

int TransactionQuery::Execute() {
    const auto noBinds = [](SQLite::Statement&) {};
    switch (step) {
        case Step::Begin:
            return runChange(database, "BEGIN IMMEDIATE", noBinds);
        case Step::Commit:
            return runChange(database, "COMMIT", noBinds);
        case Step::Rollback:
            break;
    }
    try {
        SQLite::Statement(*database, "ROLLBACK").exec();
    } catch (SQLite::Exception& exception) {
        // After an I/O or full-disk failure SQLite may have rolled the transaction back itself, and then
        // refuses this one with a plain error.
        if (exception.getErrorCode() == noTransactionErrorCode) {
            YV_LOG_DEBUG(nullptr, "Nothing left to roll back: %s", exception.what());
        } else {
            YV_LOG_WARN(nullptr, "Rollback failed: %s", exception.what());
        }
    }
    return 0;
}

}  // namespace yv::core::dataaccess
