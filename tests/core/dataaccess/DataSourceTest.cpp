/*
 * Checks the runInTransaction that DataSource itself supplies, using a store that does not
 * override it. The work runs directly against the store, so each write lands at once and an
 * exception passes through to the caller without undoing anything.
 */
#include "core/dataaccess/DataSource.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using yv::core::dataaccess::Criteria;
using yv::core::dataaccess::DataSource;

// A store of the eight operations only, which keeps the rows it is given in a list.
class ListSource : public DataSource {
public:
    RowCollection Get(std::string, Criteria::Ptr) override { return rows; }
    MixedRowCollection GetMixedRows(std::string, Criteria::Ptr) override { return {}; }
    MixedRowPtr GetMixedRowById(const std::string&, const std::string&) override { return nullptr; }
    std::string Persist(std::string, RowPtr row) override {
        // The list grows on each call whatever the group, so its size counts the writes that got
        // through.
        rows.push_back(row);
        return std::to_string(rows.size());
    }
    std::string Persist(std::string, MixedRowPtr) override { return ""; }
    void Delete(std::string) override {}
    void close() override {}
    void purge() override {}

    RowCollection rows;
};

TEST(DataSource, AStoreOfTheEightOperationsRunsTheWorkOfATransactionWriteByWrite) {
    ListSource store;
    DataSource& source = store;
    source.runInTransaction([&] { source.Persist("g", std::make_shared<DataSource::Row>()); });
    EXPECT_EQ(store.rows.size(), 1u);

    EXPECT_THROW(source.runInTransaction([&] {
        source.Persist("g", std::make_shared<DataSource::Row>());
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // One row from the first call and one written before the throw: the second stays, as nothing
    // here can roll it back.
    EXPECT_EQ(store.rows.size(), 2u);
}

}  // namespace
