#include "core/dataaccess/FindRowsByGroupIdQuery.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace yv::core::dataaccess {

namespace {

const char* const head =
    "select v.*, c.name as columnName from groups g,     rows r,     row_values v,     columns c where v.group_id = ? ";
const char* const joins = "  and r.is_deleted=0  and v.row_id = r.id  and v.column_id = c.id  and v.group_id = g.id";
// Each test names the group by its bound id rather than by g.id: the join makes the two equal, and a
// test that refers to g would be run again for every value row of the group.
const char* const rootTest =
    "  and (r.id in (select v0.row_id from row_values v0, columns c0                  where v0.textValue= ? and "
    "c0.name= ? and v0.column_id=c0.id and v0.group_id = ?)";
const char* const siblingTest =
    "(r.id in (select v0.row_id from row_values v0, columns c0 where v0.textValue= ? and c0.name= ? and "
    "v0.column_id=c0.id and v0.group_id = ?))";
const char* const closeTests = ")";
// No "order by": SQLite sorts a large result in a temporary file beside the database, which a full
// disk refuses, and reading a store must need no free space. The values are put in order here.

const char* connectorOf(Criteria::CriteriaOperator op) {
    switch (op) {
        case Criteria::CriteriaOperator::Or:
            return " or ";
        case Criteria::CriteriaOperator::And:
            return " and ";
    }
    return nullptr;
}

}  // namespace

FindRowsByGroupIdQuery::FindRowsByGroupIdQuery(std::shared_ptr<SQLiteConnection> database, std::string groupId,
                                               Criteria::Ptr criteria)
    : groupId(std::move(groupId)), criteria(std::move(criteria)), database(std::move(database)) {}

std::string FindRowsByGroupIdQuery::composeSqlQuery() {
    std::string sql = std::string(head) + joins;
    if (criteria) {
        sql += rootTest;
        for (const auto& sibling : criteria->getSiblings()) {
            if (const char* connector = connectorOf(sibling.second)) {
                sql += connector;
            } else {
                YV_LOG_ERROR(nullptr, "Not supported criteria operator!");
            }
            sql += siblingTest;
        }
        sql += closeTests;
    }
    return sql;
}

std::vector<DataRow::Ptr> FindRowsByGroupIdQuery::Execute() {
    const std::string sql = composeSqlQuery();
    if (criteria) {
        for (const auto& sibling : criteria->getSiblings()) {
            if (!connectorOf(sibling.second)) {
                throw Error::Builder(StatementFailedErrorCode)
                    .setErrorDescription("Not supported criteria operator!")
                    .build();
            }
            if (!sibling.first) {
                throw Error::Builder(StatementFailedErrorCode).setErrorDescription("Criteria sibling is null").build();
            }
        }
    }
    struct Found {
        long long rowId;
        long long columnId;
        long long valueId;
        std::shared_ptr<DataValue> value;
    };
    std::vector<Found> found;
    run(
        database, sql.c_str(),
        [this](SQLite::Statement& statement) {
            int position = 1;
            statement.bind(position++, groupId);
            if (!criteria) return;
            const auto bindTest = [&](const Criteria& test) {
                statement.bind(position++, test.getValue2());
                statement.bind(position++, test.getValue1());
                statement.bind(position++, groupId);
            };
            bindTest(*criteria);
            for (const auto& sibling : criteria->getSiblings()) bindTest(*sibling.first);
        },
        [&](SQLite::Statement& statement) {
            auto value = std::make_shared<DataValue>();
            value->setId(readId(statement.getColumn(0)));
            value->setTextValue(readText(statement.getColumn(1)));
            value->setColumnId(readId(statement.getColumn(2)));
            value->setRowId(readId(statement.getColumn(3)));
            value->setGroupId(readId(statement.getColumn(4)));
            value->setBinary(readBytes(statement.getColumn(5), statement.getColumn(6)));
            value->setColumnName(readText(statement.getColumn(7)));
            found.push_back(Found{statement.getColumn(3).getInt64(), statement.getColumn(2).getInt64(),
                                  statement.getColumn(0).getInt64(), std::move(value)});
        });
    // Rows by id, each row's values by column, as the store hands them out.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.rowId, a.columnId, a.valueId) < std::tie(b.rowId, b.columnId, b.valueId);
    });
    std::vector<DataRow::Ptr> rows;
    for (auto& entry : found) {
        if (rows.empty() || rows.back()->getId() != entry.value->getRowId()) {
            auto row = std::make_shared<DataRow>();
            row->setGroupId(groupId);
            row->setId(entry.value->getRowId());
            rows.push_back(row);
        }
        rows.back()->addValue(std::move(entry.value));
    }
    YV_LOG_INFO(nullptr, "Query successfully executed fetched = %d, rows.", static_cast<int>(rows.size()));
    return rows;
}

}  // namespace yv::core::dataaccess
