/*
 * Pins down how HttpParser splits a request head into method, URI, header lines and byte range,
 * and which heads it refuses. Each case parses into a fresh HttpParser and then asks its getters,
 * since the results stay in the parser object and an earlier parse could otherwise show through.
 * The tables hold literal requests beside the expected values.
 */
#include "core/network/localserver/HttpParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using yv::core::network::HttpParser;
using yv::core::network::HttpRequestMethodGet;
using yv::core::network::HttpRequestMethodHead;
using yv::core::network::HttpRequestMethodPost;

namespace {

// Passes the size explicitly, so zero bytes inside a request reach the parser too.
bool parse(HttpParser& parser, const std::string& request) {
    return parser.parseHttpHeader(request.data(), static_cast<unsigned int>(request.size()));
}

}  // namespace

TEST(HttpParser, ReadsTheRequestLineAndTheHeaderLines) {
    HttpParser parser;
    ASSERT_TRUE(parse(parser, "GET /master.mpd HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n"));
    EXPECT_EQ(parser.getRequestMethodStr(), "GET");
    EXPECT_EQ(parser.getRequestMethod(), HttpRequestMethodGet);
    EXPECT_EQ(parser.getUri(), "/master.mpd");
    const auto header = parser.getHttpHeader();
    EXPECT_EQ(header.version, "HTTP/1.1");
    ASSERT_EQ(header.count, 1);
    EXPECT_EQ(header.headers[0].name, "Host");
    EXPECT_EQ(header.headers[0].value, "127.0.0.1:8080");
}

TEST(HttpParser, AcceptsOnlyAWholeGetOrHeadHead) {
    // Bare LF line ends, leading blanks, tabs and bytes above 127 are accepted. A lone CR or a
    // zero byte inside a value is refused, as is a head without its closing blank line. The length
    // 26 covers the request with the zero byte; without it the string would end at that byte.
    const struct {
        std::string request;
        bool parses;
        int count;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true, 0},
        {"HEAD /a.ts HTTP/1.1\r\nA: 1\r\nB: 2\r\n\r\n", true, 2},
        {"\r\n  GET / HTTP/1.1\r\n\r\n", true, 0},
        {"GET / HTTP/1.1\nRange: bytes=0-9\n\n", true, 1},
        {"GET / HTTP/1.1\r\nX: caf\xc3\xa9\r\n\r\n", true, 1},
        {"GET / HTTP/1.1\r\n\r\nGET /second HTTP/1.1\r\n\r\n", true, 1},
        {"POST / HTTP/1.1\r\n\r\n", false, 0},
        {"get / HTTP/1.1\r\n\r\n", false, 0},
        {"GET / HTTP/1.1\r\nX:\ttab\r\n\r\n", true, 1},
        {"GET / HTTP/1.1\r\nX: a\rHost: b\r\n\r\n", false, 0},
        {std::string("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 26), false, 0},
        {"GET / HTTP/1.1\r\nHost: x\r\n", false, 0},
    };
    for (const auto& c : cases) {
        HttpParser parser;
        EXPECT_EQ(parse(parser, c.request), c.parses) << c.request;
        // The count is compared only after a successful parse; for refused requests the table's 0
        // is a filler.
        if (c.parses) {
            EXPECT_EQ(parser.getHttpHeader().count, c.count) << c.request;
        }
    }
}

TEST(HttpParser, FindsNothingInNoBytes) {
    HttpParser parser;
    // The buffer holds a 'G' although the length passed is 0, so the pointer is valid and only the
    // length says that there is nothing to read.
    std::vector<char> nothing(1, 'G');
    EXPECT_FALSE(parser.parseHttpHeader(nothing.data(), 0));
    EXPECT_FALSE(parser.parseHttpMessage(nothing.data(), 0));
}

TEST(HttpParser, KeepsWhatItReadBeforeRefusingAMethod) {
    HttpParser parser;
    ASSERT_FALSE(parse(parser, "POST / HTTP/1.1\r\n\r\n"));
    // A false result does not mean that nothing was stored: the method and the URI can still be
    // read, which lets a caller tell an unsupported method from an unreadable head.
    EXPECT_EQ(parser.getRequestMethod(), HttpRequestMethodPost);
    EXPECT_EQ(parser.getUri(), "/");
}

TEST(HttpParser, StoresAtMost35HeaderLines) {
    std::string request = "HEAD / HTTP/1.1\r\n";
    // Writes H0 to H39. The first 35 are kept, so H34 is the last one found, and H35 reads as an
    // empty value just like a header that was never sent. The parse itself still succeeds.
    for (int i = 0; i < 40; ++i) request += "H" + std::to_string(i) + ": v\r\n";
    HttpParser parser;
    ASSERT_TRUE(parse(parser, request + "\r\n"));
    EXPECT_EQ(parser.getRequestMethod(), HttpRequestMethodHead);
    EXPECT_EQ(parser.getHttpHeader().count, 35);
    EXPECT_EQ(parser.getHttpHeaderValue("H34"), "v");
    EXPECT_EQ(parser.getHttpHeaderValue("H35"), "");
}

// The length is last - first + 1: "0-99" gives 100, and the reversed "9-3" gives 3 - 9 + 1 = -5,
// which is passed on unchecked. An open range has length 0, and a suffix of 500 becomes start -500
// with length 0. Another unit or a lower-case field name leaves the range empty, with no unit.
TEST(HttpParser, ReadsTheFirstByteRangeOfTheRangeHeader) {
    const struct {
        const char* line;
        int start;
        int length;
        const char* unit;
    } cases[] = {
        {"Range: bytes=0-99", 0, 100, "bytes"},
        {"Range:bytes=5-5", 5, 1, "bytes"},
        {"Range: bytes=100-", 100, 0, "bytes"},
        {"Range: bytes=-500", -500, 0, "bytes"},
        {"Range: bytes=9-3", 9, -5, "bytes"},
        {"Range: bytes=1-2,5-9", 1, 2, "bytes"},
        {"Range: items=1-2", 0, 0, ""},
        {"range: bytes=1-2", 0, 0, ""},
        {"Range: bytes=0-99999999999999999999999", 0, 0, "bytes"},
    };
    for (const auto& c : cases) {
        HttpParser parser;
        ASSERT_TRUE(parse(parser, std::string("GET / HTTP/1.1\r\n") + c.line + "\r\n\r\n")) << c.line;
        const auto range = parser.getDataRange();
        EXPECT_EQ(range.start, c.start) << c.line;
        EXPECT_EQ(range.length, c.length) << c.line;
        EXPECT_EQ(range.unit, c.unit) << c.line;
    }
}

// For "/video/seg-12.m4s" both the directory and the extension go, leaving "seg-12". A name
// without a dot loses only its directory, and one without a slash only its extension.
TEST(HttpParser, NamesTheLastPathSegmentWithoutItsExtension) {
    const struct {
        const char* uri;
        const char* token;
    } cases[] = {
        {"/video/seg-12.m4s", "seg-12"},
        {"/dir/name", "name"},
        {"name.ext", "name"},
        {"/a.b/c", "/a"},
    };
    for (const auto& c : cases) {
        HttpParser parser;
        ASSERT_TRUE(parse(parser, std::string("GET ") + c.uri + " HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(parser.getUriToken(), c.token) << c.uri;
    }
}

TEST(HttpParser, LeavesTheCallersBytesAlone) {
    // A separate copy serves as the reference, because the parser is given the writable buffer of
    // the other string.
    const std::string original = "GET /x HTTP/1.1\r\nHost: h\r\n\r\n";
    std::string request = original;
    HttpParser parser;
    ASSERT_TRUE(parser.parseHttpHeader(request.data(), static_cast<unsigned int>(request.size())));
    EXPECT_EQ(request, original);
}
