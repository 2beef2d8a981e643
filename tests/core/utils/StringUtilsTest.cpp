/*
 * Fixes how the string helpers behave at their edges: number formatting and reading, splitting,
 * replacing, path cutting and lower-casing. The tests share no state, and the tables print the
 * input text when a case fails.
 */
#include "core/utils/StringUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace yv::core::utils;
using Pieces = std::vector<std::string>;

// Floats carry six significant digits, so 1234567 comes out rounded and with an exponent.
TEST(StringUtils, WritesNumbersInPlainForm) {
    EXPECT_EQ(toString<int>(-42), "-42");
    EXPECT_EQ(toString<unsigned long>(3000000000UL), "3000000000");
    EXPECT_EQ(toString<long long>(-9000000000000LL), "-9000000000000");
    EXPECT_EQ(toString<float>(0.5f), "0.5");
    EXPECT_EQ(toString<float>(3.0f), "3");
    EXPECT_EQ(toString<float>(1234567.0f), "1.23457e+06");
}

// Reading stops at the first character that does not fit: "0x1A" gives 0 and "1.5" gives 1 as an
// int.
TEST(StringUtils, ReadsTheLeadingNumberOrZero) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12abc", 12}, {"  7", 7}, {"abc", 0}, {"", 0}, {"0x1A", 0}, {"1.5", 1}, {"-3", -3}};
    for (const auto& c : cases) EXPECT_EQ(stringToType<int>(c.text), c.value) << c.text;
    EXPECT_FLOAT_EQ(stringToType<float>("1.5e3"), 1500.0f);
    EXPECT_EQ(stringToType<long long>("8589934592"), 8589934592LL);
}

// One empty piece at the end is dropped: "a,," gives "a" and "", while "," gives a single empty
// piece.
TEST(StringUtils, SplitsKeepingInnerEmptyPieces) {
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}, {"a,", {"a"}}, {"a,,", {"a", ""}}, {",", {""}}, {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitString(c.text, ','), c.pieces) << c.text;
}

TEST(StringUtils, ReplacesOnlyTheFirstOccurrenceAndThrowsWhenThereIsNone) {
    std::string text = "x$Number$y$Number$";
    replaceString(text, "$Number$", "5");
    EXPECT_EQ(text, "x5y$Number$");
    std::string empty = "abc";
    // An empty pattern matches at position 0, so the replacement lands in front.
    replaceString(empty, "", "-");
    EXPECT_EQ(empty, "-abc");
    std::string unchanged = "abc";
    EXPECT_THROW(replaceString(unchanged, "$Time$", "1"), std::out_of_range);
    EXPECT_EQ(unchanged, "abc");
}

TEST(StringUtils, SplitsPathsAtTheLastSlash) {
    EXPECT_EQ(extractPath("/data/x/db"), "/data/x");
    EXPECT_EQ(extractPath("/db"), "");
    // An empty path does not tell "/db" from "db".
    EXPECT_EQ(extractPath("db"), "");
    EXPECT_EQ(extractFileName("/data/x/db"), "db");
    EXPECT_EQ(extractFileName("db"), "");
    std::string text = "HeLLo-1";
    EXPECT_EQ(&toLower(text), &text);
    EXPECT_EQ(text, "hello-1");
}

}  // namespace
