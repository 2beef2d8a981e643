#include "core/dataaccess/TransactionQuery.h"

#include <utility>

namespace yv::core::dataaccess {

namespace {

// SQLite's generic error code, which is what a rollback without an open transaction fails with.
constexpr int noTransactionErrorCode = 1;

// ROLLBACK TO leaves the savepoint open, so the release that follows it ends the savepoint either way.
const char* const rollbackToSavepoint = "ROLLBACK TO yv_persist; RELEASE yv_persist";
// A change of a page is what needs the file and its journal to be writable; a record of the meta table,
// which no reader looks for, makes one.
const char* const probeSavepoint = "SAVEPOINT yv_probe";
const char* const probeWrite = "INSERT INTO meta(key, value) VALUES ('', '')";
const char* const undoProbe = "ROLLBACK TO yv_probe; RELEASE yv_probe";

void rollBack(SQLiteConnection& database, const char* statements) {
    try {
        database.exec(statements);
    } catch (SQLite::Exception& exception) {
        // After an I/O or full-disk failure SQLite may have rolled the transaction back itself, and then
        // refuses this one with a plain error.
        if (exception.getErrorCode() == noTransactionErrorCode) {
            YV_LOG_DEBUG(nullptr, "Nothing left to roll back: %s", exception.what());
        } else {
            YV_LOG_WARN(nullptr, "Rollback failed: %s", exception.what());
        }
    }
}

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
        case Step::Savepoint:
            return runChange(database, "SAVEPOINT yv_persist", noBinds);
        case Step::Release:
            return runChange(database, "RELEASE yv_persist", noBinds);
        case Step::Rollback:
            rollBack(*database, "ROLLBACK");
            return 0;
        case Step::RollbackToSavepoint:
            rollBack(*database, rollbackToSavepoint);
            return 0;
        case Step::ProbeWrite:
            runChange(database, probeSavepoint, noBinds);
            try {
                runChange(database, probeWrite, noBinds);
            } catch (...) {
                rollBack(*database, undoProbe);
                throw;
            }
            rollBack(*database, undoProbe);
            return 0;
    }
    return 0;
}

}  // namespace yv::core::dataaccess
