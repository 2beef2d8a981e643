#include "core/downloads/UrlReference.h"

#include <gtest/gtest.h>

namespace yv::core::downloads {
namespace {

TEST(UrlReference, ResolvesReferencesAsRfc3986DoesWithoutTheBaseQueryOrUserInformation) {
    const struct {
        const char* base;
        const char* reference;
        const char* resolved;
    } cases[] = {
        {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
        {"http://a/b/c/d;p?q", "/g", "http://a/g"},
        {"http://a/b/c/d;p?q", "//g/x", "http://g/x"},
        {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
        {"http://a/b/c/d;p?q", "g?y#s", "http://a/b/c/g?y#s"},
        {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
        {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y"},
        {"http://a/b/c/d;p?q", "g//../h", "http://a/b/c/g/h"},
        {"http://a/b/c/d;p?q", "https://other:8443/x/./y", "https://other:8443/x/y"},
        {"http://a/b/", "x", "http://a/b/x"},
        {"http://a", "x", "http://a/x"},
        {"http://user:pw@h:8080/a/b/m.mpd?t=1/2", "seg/1.m4s?x=%2F", "http://h:8080/a/b/seg/1.m4s?x=%2F"},
        {"http://h/a/m.mpd", "v/seg-$Number%05d$.m4s", "http://h/a/v/seg-$Number%05d$.m4s"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlReference::resolve(c.base, c.reference), c.resolved) << c.reference;
}

TEST(UrlReference, GivesTheRequestTargetAndTheOriginOfAnAbsoluteText) {
    EXPECT_EQ(UrlReference::requestTarget("http://h:1/a/b?c=d#e"), "/a/b?c=d");
    EXPECT_EQ(UrlReference::requestTarget("http://h"), "/");
    EXPECT_EQ(UrlReference::origin("http://u:p@h:8/x?y"), "http://h:8");
}

}  // namespace
}  // namespace yv::core::downloads
