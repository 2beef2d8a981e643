/*
 * Feeds literal texts to Url and compares each decoded component, host kind and error message with
 * tables of expected values. Parsing happens on the first read, not in the constructor, so a bad
 * text can be held in a Url and fails only when a reader is called. Three helpers turn a result
 * into one comparable value: the query as a string, the host kind as a number, and a failure as
 * its message. Later tests cover the length limit, the empty Url, repeated failures and clearing.
 */
#include "core/utils/Url.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

using yv::core::utils::Url;

namespace {

// The query entries as "key=value" joined with "|", so that a table can state them.
std::string entries(const Url& url) {
    // An entry adds at least its "=", so the text is empty only before the first one. That keeps
    // empty entries visible: "?&" gives "=|=", while "?" gives "". A key without a value reads
    // like one with an empty value, as in "q=".
    std::string text;
    for (const Url::KeyVal& entry : url.query()) {
        if (!text.empty()) text += '|';
        text += entry.key() + "=" + entry.val();
    }
    return text;
}

// The kind of host, read from the diagnostic form, which is the only place that shows it.
int hostKind(const Url& url) {
    std::ostringstream stream;
    url.output(stream);
    const std::string text = stream.str();
    // The marker is five characters long, so the number starts at `at + 5`, and stoi stops at the
    // first character that is not a digit. Without the marker the result is -1, which differs from
    // kind 0, a host that is a name or empty.
    const auto at = text.find(" IPv(");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 5));
}

std::string parseFailure(const std::string& text) {
    try {
        // Reading a component forces the parse; constructing the Url alone would report nothing.
        Url(text).path();
    } catch (const Url::parse_error& error) {
        return error.what();
    }
    // Matches no expected message, so a text that is wrongly accepted shows up as a mismatch in
    // its row.
    return "parsed";
}

}  // namespace

// The rows also fix the order of the steps. Percent escapes are decoded before dot segments are
// resolved: "/a%2Fb/%2E%2E/c" becomes "/a/b/../c" and then "/a/c". In the query, "&" and ";" both
// separate entries, only the first "=" splits key from value, and "+" is a space while "%2B" stays
// a plus. A "?" or "@" after the first "?" is plain query text.
TEST(UrlParsing, SplitsTextIntoDecodedComponents) {
    const struct {
        const char* text;
        const char* scheme;
        const char* userInfo;
        const char* host;
        const char* port;
        const char* path;
        const char* query;
        const char* fragment;
    } cases[] = {
        {"HTTP://u1@MyHost:8080/a/./b/../c?x=1&y=a+b%20c;z#Frag%21", "http", "u1", "myhost", "8080", "/a/c",
         "x=1|y=a b c|z=", "Frag!"},
        {"http://[2001:DB8::0:1]:443/", "http", "", "2001:db8::1", "443", "/", "", ""},
        {"http://[vA.Some-Thing]/", "http", "", "Some-Thing", "", "/", "", ""},
        {"seg-1.m4s", "", "", "", "", "seg-1.m4s", "", ""},
        {"video/seg.m4s?x=1", "", "", "", "", "video/seg.m4s", "x=1", ""},
        {"//cdn/x", "", "", "cdn", "", "/x", "", ""},
        {"file:///tmp/x", "file", "", "", "", "/tmp/x", "", ""},
        {"mailto:a@b", "mailto", "", "", "", "a@b", "", ""},
        {"a:b:c", "a", "", "", "", "b:c", "", ""},
        {"http:", "http", "", "", "", "", "", ""},
        {"http://h", "http", "", "h", "", "", "", ""},
        {"http://h?q", "http", "", "h", "", "", "q=", ""},
        {"http://u:p@h/", "http", "u:p", "h", "", "/", "", ""},
        {"http://h/a%2Fb/%2E%2E/c", "http", "", "h", "", "/a/c", "", ""},
        {"http://h/p?a=1&#f", "http", "", "h", "", "/p", "a=1|=", "f"},
        {"?", "", "", "", "", "", "", ""},
        {"?a&b", "", "", "", "", "", "a=|b=", ""},
        {"?=x", "", "", "", "", "", "=x", ""},
        {"?a=b=c", "", "", "", "", "", "a=b=c", ""},
        {"?&", "", "", "", "", "", "=|=", ""},
        {"?k%2B=1+%2B", "", "", "", "", "", "k+=1 +", ""},
        {"http://h/?q=/a?b@c:d", "http", "", "h", "", "/", "q=/a?b@c:d", ""},
        {"#x/y?z", "", "", "", "", "", "", "x/y?z"},
    };
    for (const auto& c : cases) {
        Url url(c.text);
        EXPECT_EQ(url.scheme(), c.scheme) << c.text;
        EXPECT_EQ(url.user_info(), c.userInfo) << c.text;
        EXPECT_EQ(url.host(), c.host) << c.text;
        EXPECT_EQ(url.port(), c.port) << c.text;
        EXPECT_EQ(url.path(), c.path) << c.text;
        EXPECT_EQ(entries(url), c.query) << c.text;
        EXPECT_EQ(url.fragment(), c.fragment) << c.text;
    }
}

TEST(UrlParsing, ClassifiesTheHostByItsShape) {
    const struct {
        const char* text;
        int kind;
    } cases[] = {
        {"seg.m4s", -1},
        {"mailto:a@b", -1},
        {"http://media/", 0},
        {"file:///x", 0},
        {"http://cafe.de/", 0},
        {"http://1.2.3/", 0},
        {"http://1.2.3.4/", 4},
        // Parsing looks at the shape only.
        {"http://1.2.3.4.5/", 4},
        {"http://256.1.1.1/", 4},
        {"http://[::1]/", 6},
        {"http://[v7.x]/", 7},
        {"http://[vA.x]/", 10},
    };
    for (const auto& c : cases) EXPECT_EQ(hostKind(Url(c.text)), c.kind) << c.text;
}

// The longest run of zero groups becomes "::", the first one on a tie, as in "1::2:0:0:3:4". A
// single zero group is written out, so "1::2:3:4:5:6:7" comes back with "0" in second place. A
// dotted tail fills two of the eight groups.
TEST(UrlParsing, WritesIPv6HostsInTheirCanonicalForm) {
    const struct {
        const char* literal;
        const char* host;
    } cases[] = {
        {"0:0:0:0:0:0:0:0", "::"},
        {"::", "::"},
        {"1:0:0:2:0:0:3:4", "1::2:0:0:3:4"},
        {"1::2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},
        {"0:0:1:0:0:0:2:3", "0:0:1::2:3"},
        {"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
        {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
        {"1::", "1::"},
        {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
        {"::1.2.3.4", "::1.2.3.4"},
        {"0:0:0:0:0:0:1.2.3.4", "::1.2.3.4"},
        {"1::1.2.3.4", "1::1.2.3.4"},
        {"1:0:0:2:0:0:1.2.3.4", "1::2:0:0:1.2.3.4"},
        {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:1.2.3.4"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("http://[") + c.literal + "]/";
        EXPECT_EQ(Url(text).host(), c.host) << text;
    }
}

TEST(UrlParsing, NormalisesThePath) {
    const struct {
        const char* path;
        const char* normalised;
    } cases[] = {
        {"//a//b/", "/a/b/"}, {"/a/b/.", "/a/b/"}, {"/a/b/..", "/a"}, {"/..", "/"},      {"a/../..", ""},
        {"./a", "a"},         {"/a/./b", "/a/b"},  {"/", "/"},        {"/a/../b", "/b"}, {"a/.", "a/"},
    };
    for (const auto& c : cases) {
        const std::string text = c.path[0] == '/' ? std::string("http://h") + c.path : std::string(c.path);
        EXPECT_EQ(Url(text).path(), c.normalised) << text;
    }
}

// Most messages quote the part and the whole text, but a bad escape quotes nothing and a bad IPv6
// address only its literal. "[v6.1:2]" fails with the IPv6 message, so a version 6 literal is read
// as an IPv6 address.
TEST(UrlParsing, RefusesMalformedTextWithAMessageQuotingIt) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"1x:/a", "Scheme in '1x:/a' is invalid"},
        {":a", "Scheme in ':a' is invalid"},
        {"a b", "Path 'a b' in 'a b' is invalid"},
        {"http://h/a b", "Path '/a b' in 'http://h/a b' is invalid"},
        {"http://u%40x@h/", "User info in 'http://u%40x@h/' is invalid"},
        {"http://[::1", "Missing ] in 'http://[::1'"},
        {"http://[::1/]", "Missing ] in 'http://[::1/]'"},
        {"http://[V1.x]/", "Host address in 'http://[V1.x]/' is invalid"},
        {"http://[vx.y]/", "Host address in 'http://[vx.y]/' is invalid"},
        {"http://[v12.y]/", "Host address in 'http://[v12.y]/' is invalid"},
        {"http://[]/", "Host address in 'http://[]/' is invalid"},
        {"http://[::g]/", "Host address in 'http://[::g]/' is invalid"},
        {"http://a_b^c/", "Host address in 'http://a_b^c/' is invalid"},
        {"http://h:/p", "Port '' in 'http://h:/p' is invalid"},
        {"http://h:080/", "Port '080' in 'http://h:080/' is invalid"},
        {"http://h:65536/", "Port '65536' in 'http://h:65536/' is invalid"},
        {"http://h:99999999999999999999/",
         "Port '99999999999999999999' in 'http://h:99999999999999999999/' is invalid"},
        {"http://h:1:2/", "Port '1:2' in 'http://h:1:2/' is invalid"},
        {"http://h/p#a#b", "Fragment 'a#b' in 'http://h/p#a#b' is invalid"},
        {"http://h/?a b=1", "Query key 'a b' in 'http://h/?a b=1' is invalid"},
        {"http://h/?a=1 2", "Query value '1 2' in 'http://h/?a=1 2' is invalid"},
        {"http://h/%zz", "Invalid percent encoding"},
        {"http://h/%4", "Invalid percent encoding"},
        {"http://h/50%", "Invalid percent encoding"},
        {"http://h/?a=%g1", "Invalid percent encoding"},
        {"http://[1:2:3]/", "IPv6 [1:2:3] is invalid"},
        {"http://[::1::]/", "IPv6 [::1::] is invalid"},
        {"http://[12345::]/", "IPv6 [12345::] is invalid"},
        {"http://[v6.1:2]/", "IPv6 [1:2] is invalid"},
        // Only a port may follow the closing bracket.
        {"http://[::1]x/", "Host address in 'http://[::1]x/' is invalid"},
        {"http://[::1]x", "Host address in 'http://[::1]x' is invalid"},
        {"http://[v7.a]]/", "Host address in 'http://[v7.a]]/' is invalid"},
        // The structural checks run before any decoding.
        {"http://h/%zz#a#b", "Fragment 'a#b' in 'http://h/%zz#a#b' is invalid"},
        {"http://[1:2:3]/a b", "Path '/a b' in 'http://[1:2:3]/a b' is invalid"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseFailure(c.text), c.message) << c.text;
}

TEST(UrlParsing, AcceptsPortsUpToTheLimit) {
    // "0" is accepted although a longer number may not start with a zero, and 65535 is the last
    // value before the refused 65536.
    for (const char* port : {"0", "1", "80", "65535"}) {
        const std::string text = std::string("http://h:") + port + "/";
        EXPECT_EQ(Url(text).port(), port) << text;
    }
}

TEST(UrlParsing, LimitsTheWholeTextButNoSingleComponent) {
    const std::string prefix = "http://h/";
    // The prefix has 9 characters, so 7991 letters bring the text to exactly 8000. The path is
    // those letters plus its leading slash, 7992 in all.
    const std::string longest = prefix + std::string(8000 - prefix.size(), 'a');
    EXPECT_EQ(Url(longest).path().size(), 8000 - prefix.size() + 1);
    // One more letter makes 8001 characters, the shortest text that is refused for its length.
    EXPECT_EQ(parseFailure(longest + "a"), "URI is longer than 8000 characters");

    EXPECT_EQ(Url("http://h/#" + std::string(300, 'f')).fragment().size(), 300u);
    EXPECT_EQ(Url("http://" + std::string(300, 'h') + "/").host().size(), 300u);
}

TEST(UrlParsing, EmptyTextIsTheEmptyUrl) {
    for (const Url& url : {Url(""), Url()}) {
        EXPECT_EQ(url.scheme(), "");
        EXPECT_EQ(url.host(), "");
        EXPECT_EQ(url.path(), "");
        EXPECT_TRUE(url.query().empty());
        EXPECT_EQ(url.str(), "");
        EXPECT_EQ(hostKind(url), -1);
    }
}

TEST(UrlParsing, ABadTextFailsAgainOnEveryReader) {
    Url url("http://h:x/p");
    // The readers share one Url by reference, so the second and third meet an object whose parse
    // has already failed. They must throw the same message again instead of returning empty
    // components.
    const std::function<void()> readers[] = {[&] { url.host(); }, [&] { url.path(); }, [&] { url.query(); }};
    for (const auto& read : readers) {
        try {
            read();
            // Reached only when the reader returns normally.
            ADD_FAILURE() << "a bad text parsed";
        } catch (const Url::parse_error& error) {
            EXPECT_STREQ(error.what(), "Port 'x' in 'http://h:x/p' is invalid");
        }
    }
    EXPECT_THROW(url.str(), Url::parse_error);
    EXPECT_THROW(url.request_target(), Url::parse_error);
}

TEST(UrlParsing, ErrorsAreStandardExceptionKinds) {
    EXPECT_THROW(Url("%").path(), std::invalid_argument);
    // "?=x" parses into an entry with an empty key, but such an entry cannot be written back, so
    // str() is what throws here.
    EXPECT_THROW(Url("?=x").str(), std::runtime_error);
}

TEST(UrlParsing, ClearEmptiesEverything) {
    Url url("http://u@h:81/p?a=1#f");
    // Parses first, so that clear() has to drop the decoded components as well as the text.
    url.path();
    url.clear();
    EXPECT_EQ(url.str(), "");
    EXPECT_EQ(url.host(), "");
    EXPECT_EQ(url.port(), "");
    EXPECT_TRUE(url.query().empty());
    // The host is gone, not merely empty, which would give 0.
    EXPECT_EQ(hostKind(url), -1);
}
