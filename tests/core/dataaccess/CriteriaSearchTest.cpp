#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/DataSource.h"
#include "core/dataaccess/StoreTestSupport.h"

namespace {

using yv::core::dataaccess::Criteria;
using yv::core::dataaccess::DataSource;
using Op = Criteria::CriteriaOperator;

Criteria::Ptr test(const std::string& column, const std::string& value) {
    return Criteria::create(column, value, Criteria::ValueOperator::Equals);
}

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
        store->Delete(store->Persist("cars", yv::test::textRow({{"name", "d"}, {"make", "fiat"}, {"color", "red"}})));
        auto withBytes = std::make_shared<DataSource::MixedRow>();
        (*withBytes)["name"] = yv::test::text("e");
        (*withBytes)["make"] = yv::test::text("audi");
        (*withBytes)["color"] = yv::test::bytes("\x01\x02");
        store->Persist("cars", withBytes);
        store->Persist("boats", yv::test::textRow({{"name", "z"}, {"make", "vw"}, {"color", "red"}}));
    }

    std::string namesFound(const Criteria::Ptr& criteria) {
        std::string names;
        for (const auto& row : store->Get("cars", criteria)) names += row->at("name");
        return names;
    }

    yv::test::TempDirectory directory;
    std::shared_ptr<DataSource> store = DataSource::create(directory.file("search.db"));
};

TEST_F(CriteriaSearch, FindsTheLiveRowsOfTheGroupThatSatisfyTheTests) {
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
             return joined(test("make", "bmw"), {{test("make", "vw"), Op::Or}, {test("color", "blue"), Op::And}});
         },
         "bc"},
        {"one column, two values, and",
         [] {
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
             return joined(test("color", "green"), {{withOwnSibling, Op::Or}});
         },
         "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(namesFound(c.criteria()), c.names) << c.what;
}

TEST_F(CriteriaSearch, MixedRowsFollowTheSameSearch) {
    const auto rows = store->GetMixedRows("cars", test("color", ""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(yv::test::bytesIn(rows[0], "color"), "\x01\x02");
}

TEST(CriteriaTree, SharesItsSiblingsAndKeepsItsValues) {
    auto root = test("a", "1");
    auto sibling = test("b", "2");
    root->combine(sibling, Op::And);
    root->combine(sibling, Op::Or);
    ASSERT_EQ(root->getSiblings().size(), 2u);
    EXPECT_EQ(root->getSiblings()[0].first, sibling);
    EXPECT_EQ(root->getSiblings()[1].second, Op::Or);
    EXPECT_EQ(root->getValue1(), "a");
    EXPECT_EQ(root->getValue2(), "1");
    EXPECT_EQ(root->getValueOperator(), Criteria::ValueOperator::Equals);
}

}  // namespace
