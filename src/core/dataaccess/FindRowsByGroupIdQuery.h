#pragma once

/// The store's search: the live rows of one group, all of them or those that satisfy a criteria tree, in
/// one statement, ascending by row id with each row's values ascending by column id. The order is made in
/// memory, so that a search writes no temporary file and runs on a full disk.
///
/// Only the root's own siblings take part, joined by their operators with "and" binding before "or"; an
/// operator other than Or and And is refused with Error 401 before anything runs. One thread, one call;
/// failures are thrown by the store's failure rule and the rows read before one are dropped.

#include <memory>
#include <string>
#include <vector>

#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/DataRow.h"
#include "core/dataaccess/SQLiteQuery.h"

namespace yv::core::dataaccess {

class FindRowsByGroupIdQuery : public SQLiteQuery<std::vector<DataRow::Ptr>> {
public:
    FindRowsByGroupIdQuery(std::shared_ptr<SQLiteConnection> database, std::string groupId, Criteria::Ptr criteria);
    std::vector<DataRow::Ptr> Execute() override;

    std::string composeSqlQuery();

private:
    std::string groupId;
    Criteria::Ptr criteria;
    std::shared_ptr<SQLiteConnection> database;
};

}  // namespace yv::core::dataaccess
