#pragma once

/// Reads, in id order, the id and the row id of every value stored after a given value id. It reads only
/// the values after that id, never their texts or bytes. One thread, one call; failures are thrown by the
/// store's failure rule.

#include <memory>
#include <utility>
#include <vector>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class FindValueRowsQuery : public SQLiteQuery<std::vector<std::pair<long long, long long>>> {
public:
    FindValueRowsQuery(std::shared_ptr<SQLiteConnection> database, long long afterValueId);
    /// Pairs of value id and row id.
    std::vector<std::pair<long long, long long>> Execute() override;

private:
    long long afterValueId;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
