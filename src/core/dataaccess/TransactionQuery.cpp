#include "core/dataaccess/TransactionQuery.h"

#include <utility>

namespace yv::core::dataaccess {

TransactionQuery::TransactionQuery(std::shared_ptr<SQLite::Database> database, Step step)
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
        // SQLite may already have rolled the transaction back itself after an I/O or full-disk failure.
        YV_LOG_WARN(nullptr, "Rollback failed: %s", exception.what());
    }
    return 0;
}

}  // namespace yv::core::dataaccess
