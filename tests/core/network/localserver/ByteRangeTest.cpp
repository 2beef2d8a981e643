#include "core/network/localserver/ByteRange.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using yv::core::network::ByteRange;
using yv::core::network::resolveByteRange;

namespace {

// What a byte range of a representation of the given length selects, computed as HTTP's
// definition of ranges reads: one range of first and last positions or one suffix, its last position
// cut to the end of the representation; unsatisfiable when its first position lies at or past
// the end, or for a suffix of zero or an empty representation; invalid when the last position
// comes before the first.
ByteRange expected(bool suffix, long long first, long long last, bool hasLast, long long length) {
    ByteRange whole;
    ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable, 0, 0};
    if (suffix) {
        if (last == 0 || length == 0) return unsatisfiable;
        const long long start = last >= length ? 0 : length - last;
        return ByteRange{ByteRange::Kind::Part, static_cast<size_t>(start), static_cast<size_t>(length - start)};
    }
    if (hasLast && last < first) return whole;
    if (first >= length) return unsatisfiable;
    const long long end = !hasLast || last >= length ? length - 1 : last;
    return ByteRange{ByteRange::Kind::Part, static_cast<size_t>(first), static_cast<size_t>(end - first + 1)};
}

}  // namespace

TEST(ByteRange, SelectsWhatTheRangeNamesForEveryLength) {
    std::mt19937 random(20);
    std::uniform_int_distribution<int> position(0, 40);
    std::uniform_int_distribution<int> form(0, 2);
    for (int i = 0; i < 20000; ++i) {
        const long long length = position(random);
        const long long first = position(random);
        const long long last = position(random);
        const int shape = form(random);
        const std::string value = shape == 0   ? "bytes=" + std::to_string(first) + "-" + std::to_string(last)
                                  : shape == 1 ? "bytes=" + std::to_string(first) + "-"
                                               : "bytes=-" + std::to_string(last);
        const auto want = expected(shape == 2, first, last, shape == 0, length);
        const auto got = resolveByteRange(value, static_cast<size_t>(length));
        ASSERT_EQ(static_cast<int>(got.kind), static_cast<int>(want.kind)) << value << " of " << length;
        if (want.kind != ByteRange::Kind::Part) continue;
        ASSERT_EQ(got.first, want.first) << value << " of " << length;
        ASSERT_EQ(got.length, want.length) << value << " of " << length;
    }
}

TEST(ByteRange, LeavesTheWholeBodyForWhatIsNoSingleByteRange) {
    for (const char* value : {"", "bytes", "bytes=", "bytes=-", "bytes=a-b", "bytes=1-2,4-5", "bytes=1-2,", "items=0-1",
                              "bytes=0x1-2", "bytes=+1-2", "bytes=1--2", "bytes=1-2-3"}) {
        EXPECT_EQ(static_cast<int>(resolveByteRange(value, 100).kind), static_cast<int>(ByteRange::Kind::Whole))
            << value;
    }
    // The unit's case does not matter, blanks around the range are allowed, and a position too large
    // for any number still lies past the end.
    EXPECT_EQ(resolveByteRange("Bytes= 5-6 ", 100).first, 5u);
    EXPECT_EQ(resolveByteRange("bytes=99999999999999999999999-", 100).kind, ByteRange::Kind::Unsatisfiable);
    const auto tail = resolveByteRange("bytes=90-99999999999999999999999", 100);
    EXPECT_EQ(tail.first, 90u);
    EXPECT_EQ(tail.length, 10u);
}
