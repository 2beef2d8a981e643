/*
 * Checks how Url turns components into text and what it does with components that cannot form a
 * URL. A Url made from text reports a bad text only when a component is read, set or built, as a
 * parse_error; setters refuse a bad argument the same way, while components that do not fit
 * together give a build_error at build time. str() writes a normal form from the decoded
 * components, whereas reference() and request_target() stay close to the given text. The helpers
 * turn output and exceptions into strings, so tables of cases can compare them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>

#include "core/utils/Url.h"

using yv::core::utils::Url;

namespace {

// The tests use this to see the kind of host that was recognised, which appears in the output as,
// for example, "IPv(6)".
std::string diagnostic(const Url& url) {
    std::ostringstream stream;
    url.output(stream);
    return stream.str();
}

// Only `Error` is caught, so an exception of another type reaches the test framework and fails the
// test. "no error" makes a missing exception show up as a mismatch in the caller's comparison.
template <typename Error>
std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

std::string buildFailure(const Url& url) {
    return failure<Url::build_error>([&] { url.str(); });
}

}  // namespace

TEST(UrlBuilding, ComposesAnAbsoluteUrlFromSetters) {
    const struct {
        const char* scheme;
        const char* port;
        const char* text;
    } cases[] = {
        {"HTTP", "80", "http://media/a/c%20d.mpd"},
        {"HTTP", "8080", "http://media:8080/a/c%20d.mpd"},
        {"https", "80", "https://media:80/a/c%20d.mpd"},
        {"https", "443", "https://media/a/c%20d.mpd"},
    };
    for (const auto& c : cases) {
        Url url;
        // Setters chain because each returns the Url. The dot segments go away and the blank is
        // escaped: "/a/b/../c d.mpd" is built as "/a/c%20d.mpd".
        url.scheme(c.scheme).host("Media", 0).port(c.port).path("/a/b/../c d.mpd");
        EXPECT_EQ(url.str(), c.text) << c.scheme << " " << c.port;
    }
}

TEST(UrlBuilding, ChangingToTheSchemeOfTheStoredPortDropsIt) {
    Url url;
    // Without a scheme there is no default port to compare with, so "443" is kept until "https"
    // arrives and makes it redundant. "8443" is the default of neither scheme and survives the
    // change to "http".
    url.host("h", 0).port("443");
    EXPECT_EQ(url.port(), "443");
    url.scheme("https");
    EXPECT_EQ(url.port(), "");
    EXPECT_EQ(url.str(), "https://h");

    url.port("8443").scheme("http");
    EXPECT_EQ(url.str(), "http://h:8443");
}

TEST(UrlBuilding, SettersRefuseBadArgumentsQuotingThem) {
    // These lengths are one above the limits of 253, 8000 and 256 characters.
    const std::string longHost(254, 'a');
    const std::string longPath(8001, 'p');
    const std::string longText(257, 'x');
    const struct {
        std::function<void(Url&)> set;
        std::string message;
    } cases[] = {
        {[](Url& u) { u.scheme(""); }, "Invalid scheme ''"},
        {[](Url& u) { u.scheme("1x"); }, "Invalid scheme '1x'"},
        {[](Url& u) { u.scheme("ht tp"); }, "Invalid scheme 'ht tp'"},
        {[](Url& u) { u.port(""); }, "Invalid port ''"},
        {[](Url& u) { u.port("080"); }, "Invalid port '080'"},
        {[](Url& u) { u.port("65536"); }, "Invalid port '65536'"},
        {[](Url& u) { u.port("8o"); }, "Invalid port '8o'"},
        {[&](Url& u) { u.host(longHost, 0); }, "Host is longer than 253 characters '" + longHost + "'"},
        {[](Url& u) { u.host("a b", 0); }, "Invalid host 'a b'"},
        {[](Url& u) { u.host("a:g", 0); }, "Invalid host 'a:g'"},
        {[](Url& u) { u.host("1:2:3", 0); }, "Invalid IPv6 address '1:2:3'"},
        {[](Url& u) { u.host("::1::", 6); }, "Invalid IPv6 address '::1::'"},
        {[](Url& u) { u.host("256.1.1.1", 0); }, "Invalid IPv4 address '256.1.1.1'"},
        {[](Url& u) { u.host("1.2.3.4.5", 7); }, "Invalid IPv4 address '1.2.3.4.5'"},
        {[](Url& u) { u.host("Some-Thing", 7); }, "Invalid IPvFuture address 'Some-Thing'"},
        {[&](Url& u) { u.path(longPath); }, "Path is longer than 8000 characters '" + longPath + "'"},
        {[&](Url& u) { u.user_info(longText); }, "User info is longer than 256 characters '" + longText + "'"},
        {[&](Url& u) { u.fragment(longText); }, "Fragment is longer than 256 characters '" + longText + "'"},
    };
    for (const auto& c : cases) {
        // The starting URL has all its components filled in, so a refused setter that had already
        // changed something would show in the rebuilt text.
        Url url("http://u@h:81/p?a=1#f");
        EXPECT_EQ(failure<Url::parse_error>([&] { c.set(url); }), c.message);
        EXPECT_EQ(url.str(), "http://u@h:81/p?a=1#f") << c.message;
    }
}

TEST(UrlBuilding, AcceptsArgumentsAtTheirLimits) {
    Url url;
    url.scheme("Web+Dav").host(std::string(253, 'h'), 0).port("65535").user_info(std::string(256, 'u'));
    // The slash and 7999 letters make a path of exactly 8000 characters.
    url.path("/" + std::string(7999, 'p')).fragment(std::string(256, 'f'));
    EXPECT_EQ(url.scheme(), "web+dav");
    // Zero is accepted as a port, although "080" is refused for its leading zero.
    url.port("0");
    EXPECT_EQ(url.port(), "0");
    // Building sets no limit, so such a text is longer than parsing accepts.
    EXPECT_GT(url.str().size(), 8000u);
    EXPECT_THROW(Url(url.str()).path(), Url::parse_error);
}

TEST(UrlBuilding, ClassifiesAHostGivenToTheSetter) {
    // The version is a hint that the text can overrule. With 0, 4 or 6 the text decides: "ab" with
    // 6 stays a name, and "::1" with 4 is an IPv6 address. From 7 up the version is kept and
    // written in hexadecimal, so 10 becomes "va", but a dotted IPv4 address stays IPv4 even then.
    const struct {
        const char* text;
        unsigned char version;
        const char* host;
        const char* kind;
        const char* built;
    } cases[] = {
        // Names made of hexadecimal digits and dots are names: a text without ":" is no IPv6 address.
        {"cafe.de", 0, "cafe.de", "IPv(0)", "//cafe.de"},
        {"face", 0, "face", "IPv(0)", "//face"},
        {"ab", 6, "ab", "IPv(0)", "//ab"},
        {"DEAD.BEEF", 4, "dead.beef", "IPv(0)", "//dead.beef"},
        {"1.2.3", 0, "1.2.3", "IPv(0)", "//1.2.3"},
        {"a", 0, "a", "IPv(0)", "//a"},
        {"Media-1.example", 0, "media-1.example", "IPv(0)", "//media-1.example"},
        {"1.2.3.4", 0, "1.2.3.4", "IPv(4)", "//1.2.3.4"},
        {"1.2.3.4", 6, "1.2.3.4", "IPv(4)", "//1.2.3.4"},
        {"1.2.3.4", 7, "1.2.3.4", "IPv(4)", "//1.2.3.4"},
        {"::1", 4, "::1", "IPv(6)", "//[::1]"},
        {"2001:DB8:0::1", 0, "2001:db8::1", "IPv(6)", "//[2001:db8::1]"},
        {"::1.2.3.4", 0, "::1.2.3.4", "IPv(6)", "//[::1.2.3.4]"},
        {"fe80::1", 7, "fe80::1", "IPv(7)", "//[v7.fe80::1]"},
        {"fe80::1", 10, "fe80::1", "IPv(10)", "//[va.fe80::1]"},
        {"cafe", 15, "cafe", "IPv(15)", "//[vf.cafe]"},
    };
    for (const auto& c : cases) {
        Url url;
        url.host(c.text, c.version);
        EXPECT_EQ(url.host(), c.host) << c.text;
        EXPECT_NE(diagnostic(url).find(c.kind), std::string::npos) << c.text << ": " << diagnostic(url);
        EXPECT_EQ(url.str(), c.built) << c.text;
    }
}

TEST(UrlBuilding, SettersAcceptWhatTheReadersOfAParsedUrlReturn) {
    // The downloader composes a chunk's URL from the manifest URL this way.
    const struct {
        const char* manifest;
        const char* chunk;
    } cases[] = {
        {"http://cafe.de/v/m.mpd", "http://cafe.de/v/c.m4s"},
        {"HTTPS://FACE/m.mpd", "https://face/v/c.m4s"},
        {"http://ab:8080/m.mpd?t=1#x", "http://ab/v/c.m4s"},
        {"http://1.2.3/m.mpd", "http://1.2.3/v/c.m4s"},
        {"http://10.0.0.1/m.mpd", "http://10.0.0.1/v/c.m4s"},
        {"http://[2001:DB8::1]/m.mpd", "http://[2001:db8::1]/v/c.m4s"},
        {"http://[::ffff:10.0.0.1]/m.mpd", "http://[::ffff:10.0.0.1]/v/c.m4s"},
        {"http://[0:0:0:0:0:0:1.2.3.4]/m.mpd", "http://[::1.2.3.4]/v/c.m4s"},
        {"http://[vA.Some-Thing]/m.mpd", "http://some-thing/v/c.m4s"},
    };
    for (const auto& c : cases) {
        const Url manifest(c.manifest);
        Url chunk;
        // host() returns an address without its brackets, and version 0 lets the setter recognise
        // it by its colons and bracket it again. The port is not carried over, so "ab:8080"
        // becomes "ab". The version of an IPvFuture host is lost as well, which turns
        // "[vA.Some-Thing]" into the plain name "some-thing".
        chunk.scheme(manifest.scheme()).host(manifest.host(), 0).path("/v/x/../c.m4s");
        EXPECT_EQ(chunk.str(), c.chunk) << c.manifest;
    }
}

TEST(UrlBuilding, RebuildsParsedTextInItsNormalForm) {
    const struct {
        const char* text;
        const char* built;
    } cases[] = {
        {"HTTP://u1@MyHost:8080/a/./b/../c?x=1&y=a+b%20c;z#Frag%21", "http://u1@myhost:8080/a/c?x=1&y=a+b+c&z#Frag!"},
        {"http://h:80/x", "http://h/x"},
        {"http://H/x", "http://h/x"},
        {"https://h:443/x", "https://h/x"},
        {"https://h:80/x", "https://h:80/x"},
        {"file:///tmp/x", "file:/tmp/x"},
        {"http://h/?", "http://h/"},
        {"//h/x", "//h/x"},
        {"file:/x", "file:/x"},
        {"a/b", "a/b"},
        {"/a:b", "/a:b"},
        {"a/b:c", "a/b:c"},
        {"http://[2001:DB8::0:1]/", "http://[2001:db8::1]/"},
        {"http://[::1.2.3.4]:8080/", "http://[::1.2.3.4]:8080/"},
        {"http://[vA.Some-Thing]/", "http://[va.Some-Thing]/"},
        {"http://h/%7e%41%2f%25%20", "http://h/~A/%25%20"},
        {"http://u:p@h/", "http://u:p@h/"},
        {"http://h/?a+b=x%3Dy&k%3D1=p%26q%3Br%2Bs", "http://h/?a+b=x=y&k%3D1=p%26q%3Br%2Bs"},
        {"http://h/?k&v=", "http://h/?k&v"},
        {"http://h/?q=%2F%3F%40%3A%23", "http://h/?q=/?@:%23"},
        {"http://h/#%23%20", "http://h/#%23%20"},
    };
    for (const auto& c : cases) EXPECT_EQ(Url(c.text).str(), c.built) << c.text;
}

TEST(UrlBuilding, EscapesWhatEachComponentCannotHoldAsItIs) {
    Url url;
    // Setters take decoded text, so "%" is a plain character here and must be built as "%25". "#"
    // and "?" would end the path and are escaped in it, while the fragment may keep "?" and "/".
    url.scheme("http").host("h", 0).user_info("u@x:y").path("/\xC3\xA9/100%/a#b?c").fragment("x y?/#");
    EXPECT_EQ(url.str(), "http://u%40x:y@h/%C3%A9/100%25/a%23b%3Fc#x%20y?/%23");

    // Path and fragment have to come back unchanged after building and parsing, which shows that
    // the escapes undo exactly what was added.
    Url withoutUserInfo;
    withoutUserInfo.scheme("http").host("h", 0).path(url.path()).fragment(url.fragment());
    const Url reread(withoutUserInfo.str());
    EXPECT_EQ(reread.path(), url.path());
    EXPECT_EQ(reread.fragment(), url.fragment());
}

TEST(UrlBuilding, RefusesComponentsThatMakeNoUrl) {
    // Each component is acceptable alone, so setting or parsing succeeds and the conflict is found
    // only on building. The rules prevent texts with another meaning: "a:b/c" would read back with
    // the scheme "a", and host "h" followed by "a/b" would run together as "ha/b".
    const struct {
        std::function<void(Url&)> compose;
        const char* message;
    } cases[] = {
        {[](Url& u) { u.user_info("u"); }, "User info defined, but host is empty"},
        {[](Url& u) { u.port("81"); }, "Port defined, but host is empty"},
        {[](Url& u) { u.host("h", 0).user_info("u").port("81").host("", 0); }, "User info defined, but host is empty"},
        {[](Url& u) { u.path("a:b/c"); }, "The first segment of the relative path can't contain ':'"},
        {[](Url& u) { u.scheme("x").path("a:b/c"); }, "The first segment of the relative path can't contain ':'"},
        {[](Url& u) { u.host("h", 0).path("a/b"); }, "Path must start with '/' when host is not empty"},
        {[](Url& u) { u = Url("a:b:c"); }, "The first segment of the relative path can't contain ':'"},
        {[](Url& u) { u = Url("http://h/?a=1&"); }, "A query entry has no key"},
        {[](Url& u) { u = Url("http://h/?=x"); }, "First query entry has no key"},
        {[](Url& u) { u = Url("http://u@/"); }, "User info defined, but host is empty"},
    };
    for (const auto& c : cases) {
        Url url;
        c.compose(url);
        EXPECT_EQ(buildFailure(url), c.message);
        std::ostringstream stream;
        // The URL has to be checked before the first character is written, since a stream cannot
        // take back what it was given.
        EXPECT_THROW(url.output(stream), Url::build_error);
        EXPECT_EQ(stream.str(), "") << "output wrote part of a URL that does not build";
    }
}

TEST(UrlBuilding, AFailedBuildLeavesTheUrlUsable) {
    Url url("http://h/p");
    EXPECT_EQ(url.str(), "http://h/p");
    url.path("rel");
    EXPECT_THROW(url.str(), Url::build_error);
    url.path("/q");
    EXPECT_EQ(url.str(), "http://h/q");
}

TEST(UrlBuilding, SettersOnABadTextReportTheArgumentFirstThenTheText) {
    Url url("http://h:x/");
    // The argument is checked before the stored text is parsed, so the message quotes the new port
    // "x" without naming the URL. With a valid argument the parse runs and its own error appears.
    EXPECT_EQ(failure<Url::parse_error>([&] { url.port("x"); }), "Invalid port 'x'");
    EXPECT_EQ(failure<Url::parse_error>([&] { url.port("81"); }), "Port 'x' in 'http://h:x/' is invalid");
    EXPECT_EQ(failure<Url::parse_error>([&] { url.host("g", 0); }), "Port 'x' in 'http://h:x/' is invalid");
}

TEST(UrlBuilding, RequestTargetIsThePathAndQueryAsTheTextHoldsThem) {
    // User info, host and fragment are left out, an empty path becomes "/", and dot segments are
    // removed. The query is not decoded: ";" and "+" stay, and so does a lone "?". For that reason
    // "?a=1&" works here, though str() refuses its entry without a key.
    const struct {
        const char* text;
        const char* target;
    } cases[] = {
        {"http://h", "/"},
        {"http://h?q", "/?q"},
        {"http://u:p@h:8080/a%20b/c?x=1;y=a+b&z#frag", "/a%20b/c?x=1;y=a+b&z"},
        {"https://h/%C3%A9/%3F%23?k%3D=v%26#f", "/%C3%A9/%3F%23?k%3D=v%26"},
        {"http://h/a/../b/?", "/b/?"},
        {"http://h/?a=1&", "/?a=1&"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Url(c.text).request_target(), c.target) << c.text;
    }
    // There is no parsed text to take the target from, and the relative path after a host is
    // refused just as in building.
    Url relative;
    relative.host("h", 0).path("a");
    EXPECT_THROW(relative.request_target(), Url::build_error);
}

TEST(UrlBuilding, OutputShowsTheTextAndTheDecodedComponents) {
    Url url;
    url.scheme("http").host("media", 0).path("/c");
    EXPECT_EQ(diagnostic(url), "Url:{url(http://media/c) scheme(http) host(media) IPv(0) path(/c)}");
    // The text appears as given, the components decoded: "a+b" in the query is shown as "a b". The
    // spacing is part of the expectation, including the missing blank before "fragment" and the
    // one after it.
    EXPECT_EQ(
        diagnostic(Url("http://media/c?x=1#f")),
        "Url:{url(http://media/c?x=1#f) scheme(http) host(media) IPv(0) path(/c) query(<key(x) val(1)>)fragment(f) }");
    EXPECT_EQ(
        diagnostic(Url("http://u@[::1]:81/a%20b?k=a+b&j")),
        "Url:{url(http://u@[::1]:81/a%20b?k=a+b&j) scheme(http) user_info(u) host(::1) IPv(6) port(81) path(/a b) "
        "query(<key(k) val(a b)> <key(j) val()>)}");
    EXPECT_EQ(diagnostic(Url()), "Url:{url()}");
}

TEST(UrlBuilding, AssignTakesOverWhatIsCurrentInTheOther) {
    // The sources cover three states: a text not read yet, a text already parsed, and components
    // set without a text. All must give the same answers after assign.
    const Url unparsed("HTTP://H/a/../b");
    Url parsed("http://h:81/p?x=1#f");
    parsed.path();
    Url composed;
    composed.scheme("https").host("c", 0);
    for (const Url* other : std::initializer_list<const Url*>{&unparsed, &parsed, &composed}) {
        Url url("ftp://old/");
        // Reading the host makes the target parse its old text first, so components left behind by
        // assign would be noticed.
        url.host();
        url.assign(*other);
        EXPECT_EQ(url.str(), other->str());
        EXPECT_EQ(url.host(), other->host());
        EXPECT_EQ(url.port(), other->port());
    }

    Url source("http://h/p?x=1");
    // Parsing before the move ensures that there are components to move; afterwards the source
    // must read as empty.
    source.path();
    Url target;
    target.assign(std::move(source));
    EXPECT_EQ(target.str(), "http://h/p?x=1");
    EXPECT_EQ(source.host(), "");
    EXPECT_TRUE(source.query().empty());

    Url self("http://h/p");
    self.assign(self);
    EXPECT_EQ(self.str(), "http://h/p");
}

TEST(UrlBuilding, KeyValIsAPlainValue) {
    Url::KeyVal entry("k", "v");
    Url::KeyVal copy(entry);
    Url::KeyVal moved(std::move(entry));
    // The moved-from entry is expected to be empty, which std::string alone does not promise, and
    // it can be assigned to again.
    EXPECT_EQ(entry.key(), "");
    EXPECT_EQ(entry.val(), "");
    entry = copy;
    EXPECT_EQ(entry.key(), "k");
    EXPECT_EQ(moved.val(), "v");
    std::ostringstream stream;
    stream << moved;
    EXPECT_EQ(stream.str(), "<key(k) val(v)> ");
}

TEST(UrlBuilding, StrIsStableAcrossCalls) {
    const Url url("HTTP://H:80/a/./b?q=a+b#f");
    const std::string first = url.str();
    EXPECT_EQ(url.str(), first);
    EXPECT_EQ(Url(first).str(), first);
}

// RFC 3986 section 6.2.2 allows only these changes of a URI's text; RFC 3987 section 3.1 maps the
// rest of an IRI's characters to escapes of their UTF-8 bytes.
TEST(UrlReference, KeepsWhatNamesAResourceAndNormalisesOnlyTheEquivalences) {
    // Unlike str(), the reference keeps "%2F", empty query entries and the port 80. Only escapes
    // of unreserved characters are decoded, so "%7e" becomes "~", and the remaining ones get
    // upper-case digits. "%2E%2E" counts as "..". In "a:/..//b" the removal of dots would leave
    // "//b", which reads as a host, so "/." is put in front. A relative path keeps its dots.
    const struct {
        const char* text;
        const char* reference;
    } cases[] = {
        {"http://h/a%2Fb/a%2Bb/a%3Bb?sig=ab%2Bcd%2Fef%3D%3D", "http://h/a%2Fb/a%2Bb/a%3Bb?sig=ab%2Bcd%2Fef%3D%3D"},
        {"http://h/s?a=&b=1;c=2&&d", "http://h/s?a=&b=1;c=2&&d"},
        {"http://h/s?", "http://h/s?"},
        {"http://h/a+b?q=a+b", "http://h/a+b?q=a+b"},
        {"HTTP://User@Host.EXAMPLE:8080/P/%2f%7e%41?Q=%3d#F", "http://User@host.example:8080/P/%2F~A?Q=%3D#F"},
        {"http://h:80/x", "http://h:80/x"},
        {"http://h/a/./b/../c/%2E%2E/d", "http://h/a/d"},
        {"http://h/a//../b", "http://h/a/b"},
        {"http://[FE80::1]:81/x", "http://[fe80::1]:81/x"},
        {"http://h/vid\xC3\xA9o/a b\"<>\\^`{|}", "http://h/vid%C3%A9o/a%20b%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"http://h/[x]?k=[v]#[f]", "http://h/%5Bx%5D?k=%5Bv%5D#%5Bf%5D"},
        {"http://h/\r\n x", "http://h/%0D%0A%20x"},
        {"a:/..//b", "a:/.//b"},
        {"seg/../x", "seg/../x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Url(c.text).reference(), c.reference) << c.text;
        // An expected reference must also be its own reference, so the normalisation is complete
        // after one pass.
        EXPECT_EQ(Url(c.reference).reference(), c.reference) << c.text;
    }
    EXPECT_EQ(Url("http://h/a%2Fb?x=1;y=a+b&e=#f").request_target(), "/a%2Fb?x=1;y=a+b&e=");
    EXPECT_EQ(failure<Url::parse_error>([] { Url("http://h/s%zz").reference(); }),
              "Invalid percent encoding '%zz' in 'http://h/s%zz'");
    // An escape cut off by the end of the text is quoted as far as it goes.
    EXPECT_EQ(failure<Url::parse_error>([] { Url("http://h/s%4").reference(); }),
              "Invalid percent encoding '%4' in 'http://h/s%4'");
    // Characters outside ASCII are escaped in a path but refused in a host.
    EXPECT_THROW(Url("http://h\xC3\xA9/x").reference(), Url::parse_error);
    EXPECT_THROW(Url("http://h:x/").reference(), Url::parse_error);
    Url composed;
    composed.scheme("http").host("h", 0).path("/a b");
    EXPECT_EQ(composed.reference(), "http://h/a%20b");
    Url changed("http://h/a%2Fb");
    // A setter makes the original text obsolete: the reference now comes from the components, and
    // nothing of "a%2Fb" may remain.
    changed.path("/c");
    EXPECT_EQ(changed.reference(), "http://h/c");
}
