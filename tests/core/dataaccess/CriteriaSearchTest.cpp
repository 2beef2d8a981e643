/*
 * Checks searches by a tree of column tests against a real database file. One fixture holds a few
 * named rows and compares each search with a list written by hand. The other fills a store with
 * generated rows, keeps a model of the live ones in memory and compares each search with a plain
 * evaluation of the same tree. A further case reads the engine's query plan to guard the cost of a
 * search, and the last looks at the tree alone, without a store.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/YVException.h"
#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/DataSource.h"
#include "core/dataaccess/FindRowsByGroupIdQuery.h"
#include "core/dataaccess/StoreTestSupport.h"

namespace {

using yv::core::dataaccess::Criteria;
using yv::core::dataaccess::DataSource;
using Op = Criteria::CriteriaOperator;

// The column comes back from getValue1 and the value from getValue2, which holds below relies on.
Criteria::Ptr test(const std::string& column, const std::string& value) {
    return Criteria::create(column, value, Criteria::ValueOperator::Equals);
}

// Adds the siblings to the root it is given and returns that same root, so a node passed in twice
// is changed twice.
Criteria::Ptr joined(Criteria::Ptr root, std::initializer_list<std::pair<Criteria::Ptr, Op>> siblings) {
    for (const auto& sibling : siblings) root->combine(sibling.first, sibling.second);
    return root;
}

class CriteriaSearch : public ::testing::Test {
protected:
    void SetUp() override {
        store->Persist("cars", yv::test::textRow({{"name", "a"}, {"make", "vw"}, {"color", "red"}}));
        store->Persist("cars", yv::test::textRow({{"name", "b"}, {"make", "vw"}, {"color", "blue"}}));
        store->Persist("cars", yv::test::textRow({{"name", "c"}, {"make", "bmw"}, {"color", "red"}}));
        // Persist returns the id of the new row, which Delete takes. Row d shares its color with a
        // and c, so it would show up in a search for red if deletion failed.
        store->Delete(store->Persist("cars", yv::test::textRow({{"name", "d"}, {"make", "fiat"}, {"color", "red"}})));
        auto withBytes = std::make_shared<DataSource::MixedRow>();
        (*withBytes)["name"] = yv::test::text("e");
        (*withBytes)["make"] = yv::test::text("audi");
        (*withBytes)["color"] = yv::test::bytes("\x01\x02");
        // Row e needs a mixed row, because its color is bytes and not text.
        store->Persist("cars", withBytes);
        store->Persist("boats", yv::test::textRow({{"name", "z"}, {"make", "vw"}, {"color", "red"}}));
    }

    // Joins the names in the order in which the rows come back, so a result such as "abce" checks
    // the order as well as the set.
    std::string namesFound(const Criteria::Ptr& criteria) {
        std::string names;
        for (const auto& row : store->Get("cars", criteria)) names += row->at("name");
        return names;
    }

    // Declared before the store, so the store is destroyed first, while its directory still
    // exists.
    yv::test::TempDirectory directory;
    std::shared_ptr<DataSource> store = DataSource::create(directory.file("search.db"));
};

TEST_F(CriteriaSearch, FindsTheLiveRowsOfTheGroupThatSatisfyTheTests) {
    // These two nodes are made outside the table because the cases need the node itself: one adds
    // the same node twice, the other uses a node that already has a sibling.
    auto twice = test("color", "red");
    auto withOwnSibling = joined(test("make", "bmw"), {{test("make", "vw"), Op::Or}});
    const struct {
        const char* what;
        std::function<Criteria::Ptr()> criteria;
        const char* names;
    } cases[] = {
        {"no criteria", [] { return nullptr; }, "abce"},
        {"one test", [] { return test("make", "vw"); }, "ab"},
        {"exact bytes, no case folding", [] { return test("make", "VW"); }, ""},
        {"and",
         [] {
             return joined(test("make", "vw"), {{test("color", "red"), Op::And}});
         },
         "a"},
        {"or",
         [] {
             return joined(test("make", "vw"), {{test("make", "bmw"), Op::Or}});
         },
         "abc"},
        {"and binds before or",
         [] {
             // Means bmw or (vw and blue), which gives c and b. Read from left to right it would
             // be (bmw or vw) and blue, which gives b alone.
             return joined(test("make", "bmw"), {{test("make", "vw"), Op::Or}, {test("color", "blue"), Op::And}});
         },
         "bc"},
        {"one column, two values, and",
         [] {
             // A row has one value per column, so two different values joined by "and" match
             // nothing.
             return joined(test("make", "vw"), {{test("make", "bmw"), Op::And}});
         },
         ""},
        {"unknown column with and",
         [] {
             return joined(test("make", "vw"), {{test("wheels", "4"), Op::And}});
         },
         ""},
        {"unknown column with or",
         [] {
             // The test on a column that no row has is false, and the rows that satisfy the other
             // test remain.
             return joined(test("make", "vw"), {{test("wheels", "4"), Op::Or}});
         },
         "ab"},
        {"bytes match the empty text", [] { return test("color", ""); }, "e"},
        {"deleted rows never match", [] { return test("make", "fiat"); }, ""},
        {"a sibling given twice",
         [&] {
             return joined(test("make", "vw"), {{twice, Op::And}, {twice, Op::And}});
         },
         "a"},
        {"a sibling's own siblings are ignored",
         [&] {
             // No row is green, so c comes from the bmw test. If the vw test under that sibling
             // counted too, a and b would be found as well.
             return joined(test("color", "green"), {{withOwnSibling, Op::Or}});
         },
         "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(namesFound(c.criteria()), c.names) << c.what;
}

// The search sees the bytes of row e as the empty text, yet the row that comes back must still
// carry the bytes themselves.
TEST_F(CriteriaSearch, MixedRowsFollowTheSameSearch) {
    const auto rows = store->GetMixedRows("cars", test("color", ""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(yv::test::bytesIn(rows[0], "color"), "\x01\x02");
}

// Rows of three columns with values drawn from a small set, some columns left out, some rows deleted,
// and a second group with the same columns: every search is checked against the meaning of its tree.
class CriteriaSearchAtRandom : public ::testing::Test {
protected:
    using Model = std::map<int, DataSource::Row>;

    void SetUp() override {
        // The fixed seed makes the generator give the same numbers on every run, so a failure can
        // be repeated.
        std::mt19937 random(20261230);
        const char* const values[] = {"x", "y", "z", ""};
        store->runInTransaction([&] {
            for (int i = 0; i < 400; ++i) {
                // Every fourth row goes to the other group, 100 of the 400; a search that ignored
                // the group would return them too.
                const std::string group = i % 4 == 3 ? "other" : "items";
                DataSource::Row row;
                for (const char* column : {"a", "b", "c"}) {
                    // A column left out and a column holding the empty text are both produced, as
                    // a test for "" must tell them apart.
                    if (random() % 5 != 0) row[column] = values[random() % 4];
                }
                // Gives a row in which all three columns were left out one value, so no empty row
                // is stored.
                if (row.empty()) row["a"] = "x";
                const std::string id = store->Persist(group, std::make_shared<DataSource::Row>(row));
                if (random() % 7 == 0) {
                    store->Delete(id);
                } else if (group == "items") {
                    // The key is the id as a number, so the model is walked with 9 before 10; as
                    // text, "10" would come first.
                    live[std::stoi(id)] = row;
                }
            }
        });
    }

    // A missing column fails even a test for the empty text.
    static bool holds(const DataSource::Row& row, const Criteria& test) {
        auto found = row.find(test.getValue1());
        return found != row.end() && found->second == test.getValue2();
    }

    /// The tests joined by their operators, "and" before "or".
    static bool satisfies(const DataSource::Row& row, const Criteria& root) {
        bool anyGroup = false;
        bool group = holds(row, root);
        for (const auto& sibling : root.getSiblings()) {
            // An "or" closes the running group and starts a new one; an "and" narrows the running
            // group. For a=x or a=y and c=z, a row with a=y and c=z fails the first group, then
            // starts the second with true and keeps it true, so it matches.
            if (sibling.second == Op::Or) {
                anyGroup = anyGroup || group;
                group = holds(row, *sibling.first);
            } else {
                group = group && holds(row, *sibling.first);
            }
        }
        // The last group is closed by no "or", so it is added here.
        return anyGroup || group;
    }

    yv::test::TempDirectory directory;
    // The members are initialised in this order: the path needs the directory, and the store needs
    // the path. The query plan case opens the same file through it.
    std::string path = directory.file("random.db");
    std::shared_ptr<DataSource> store = DataSource::create(path);
    Model live;
};

TEST_F(CriteriaSearchAtRandom, ReturnsTheRowsThatTheTreeMeansInAscendingIdOrder) {
    // The shapes place "or" before, after and without "and", repeat a column with different
    // values, and name a column d that no row has.
    const std::vector<Criteria::Ptr> shapes = {
        test("a", "x"),
        test("b", ""),
        joined(test("a", "x"), {{test("b", "y"), Op::Or}}),
        joined(test("a", "x"), {{test("b", "y"), Op::And}}),
        joined(test("a", "x"), {{test("a", "y"), Op::Or}, {test("c", "z"), Op::And}}),
        joined(test("a", "z"), {{test("b", "z"), Op::And}, {test("c", "x"), Op::Or}}),
        joined(test("a", "y"), {{test("b", "x"), Op::And}, {test("c", "y"), Op::And}}),
        joined(test("c", "x"), {{test("c", "y"), Op::Or}, {test("c", "z"), Op::Or}}),
        joined(test("a", "x"), {{test("d", "x"), Op::Or}, {test("b", "x"), Op::And}}),
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        const auto& criteria = shapes[i];
        std::vector<DataSource::Row> expected;
        for (const auto& entry : live) {
            if (!satisfies(entry.second, *criteria)) continue;
            auto row = entry.second;
            // Rows from the store carry their id as a column, which the model keeps as its key.
            row["id"] = std::to_string(entry.first);
            expected.push_back(row);
        }
        std::vector<DataSource::Row> found;
        for (const auto& row : store->Get("items", criteria)) found.push_back(*row);
        // With nothing expected, a search that never finds a row would pass unnoticed.
        EXPECT_FALSE(expected.empty()) << "shape " << i;
        // Comparing vectors checks the order of the rows too.
        EXPECT_EQ(found, expected) << "shape " << i;
    }
}

TEST_F(CriteriaSearchAtRandom, RunsEachTestOnceRatherThanOncePerValueRow) {
    // A test that refers to the outer group row is a correlated subquery: the engine runs it again for
    // every value row of the group, so a search costs the square of the group's size.
    SQLite::Database database(path, SQLite::OPEN_READONLY);
    const std::string groupId = database.execAndGet("select id from groups where name='items'").getString();
    for (const auto& criteria : {test("a", "x"), joined(test("a", "x"), {{test("b", "y"), Op::Or}}),
                                 joined(test("a", "x"), {{test("b", "y"), Op::And}})}) {
        // The query is composed just for its text; the statement below runs on this test's own
        // read-only connection.
        yv::core::dataaccess::FindRowsByGroupIdQuery query(nullptr, groupId, criteria);
        SQLite::Statement plan(database, "explain query plan " + query.composeSqlQuery());
        int subqueries = 0;
        while (plan.executeStep()) {
            // Column 3 of SQLite's query plan is the readable description of a step.
            const std::string detail = plan.getColumn(3).getString();
            if (detail.find("SUBQUERY") != std::string::npos) ++subqueries;
            // A correlated step also has SUBQUERY in its text, so it is counted above and then
            // fails here.
            EXPECT_EQ(detail.find("CORRELATED"), std::string::npos) << detail;
        }
        // One subquery for the root and one per sibling: 1 for the first tree, 2 for the other
        // two.
        EXPECT_EQ(subqueries, static_cast<int>(1 + criteria->getSiblings().size()));
    }
}

TEST(CriteriaTree, SharesItsSiblingsAndKeepsItsValues) {
    auto root = test("a", "1");
    auto sibling = test("b", "2");
    root->combine(sibling, Op::And);
    // The same node a second time becomes a second entry with its own operator; it neither
    // replaces the first nor is dropped.
    root->combine(sibling, Op::Or);
    ASSERT_EQ(root->getSiblings().size(), 2u);
    EXPECT_EQ(root->getSiblings()[0].first, sibling);
    EXPECT_EQ(root->getSiblings()[1].second, Op::Or);
    EXPECT_EQ(root->getValue1(), "a");
    EXPECT_EQ(root->getValue2(), "1");
    EXPECT_EQ(root->getValueOperator(), Criteria::ValueOperator::Equals);
    // A null sibling is refused before the list changes, so the count below is still 2.
    EXPECT_THROW(root->combine(nullptr, Op::Or), yv::core::YVException);
    EXPECT_EQ(root->getSiblings().size(), 2u);
}

}  // namespace
