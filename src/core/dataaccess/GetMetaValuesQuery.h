#pragma once

/// Reads every meta record as key to value; a later record of one key replaces an earlier one and NULL
/// reads as the empty text. One thread, one call; failures are thrown by the store's failure rule.

#include <memory>
#include <string>
#include <unordered_map>

#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class GetMetaValuesQuery : public SQLiteQuery<std::unordered_map<std::string, std::string>> {
public:
    GetMetaValuesQuery(std::shared_ptr<SQLiteConnection> database);
    std::unordered_map<std::string, std::string> Execute() override;

private:
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
