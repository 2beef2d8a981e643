/*
 * Checks that an encryption key line is read into a tag with its URI and method, and that
 * composeLines writes the tag back as one line. Reads go through readKey, which also checks how
 * many lines the adapter used. Keys built by hand and keys changed after reading show where each
 * attribute ends up in the written line.
 */
#include "core/media/playlist/hls/ExtKeyTagAdapter.h"

#include <gtest/gtest.h>

#include "core/media/playlist/hls/ExtInfTag.h"
#include "core/media/playlist/hls/ExtKeyTag.h"

namespace {

using namespace yv::core::media::playlist::hls;

std::shared_ptr<ExtKeyTag> readKey(const std::string& line) {
    std::vector<std::string> lines{line, "seg.ts"};
    auto tag = std::dynamic_pointer_cast<ExtKeyTag>(ExtKeyTagAdapter().tryAdapt(lines));
    // A key is a single line: taking it leaves only "seg.ts", and refusing it leaves both lines.
    // The null result of a refusal is passed on to the caller.
    EXPECT_EQ(lines.size(), tag ? 1u : 2u) << line;
    return tag;
}

TEST(ExtKeyTagAdapter, ReadsUriAndMethodAndWritesTheLineBack) {
    const struct {
        const char* line;
        const char* uri;
        const char* method;
        // The order of the attributes and their quoting follow the line read, so an unquoted URI
        // stays unquoted.
        const char* written;
    } cases[] = {
        {"#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"", "key.bin", "AES-128",
         "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\""},
        {"#EXT-X-KEY:METHOD=AES-128,URI=\"https://k/a?x=1,y=2\",IV=0x01", "https://k/a?x=1,y=2", "AES-128",
         "#EXT-X-KEY:METHOD=AES-128,URI=\"https://k/a?x=1,y=2\",IV=0x01"},
        {"#EXT-X-KEY:METHOD=NONE", "", "NONE", "#EXT-X-KEY:METHOD=NONE"},
        {"#EXT-X-KEY:URI=key.bin,METHOD=SAMPLE-AES", "key.bin", "SAMPLE-AES",
         "#EXT-X-KEY:URI=key.bin,METHOD=SAMPLE-AES"},
        {"#EXT-X-KEY:IV=0x01,KEYFORMAT=\"identity\"", "", "", "#EXT-X-KEY:IV=0x01,KEYFORMAT=\"identity\""},
    };
    for (const auto& c : cases) {
        auto key = readKey(c.line);
        ASSERT_TRUE(key) << c.line;
        EXPECT_EQ(key->getUri(), c.uri) << c.line;
        EXPECT_EQ(key->getMethod(), c.method) << c.line;
        EXPECT_EQ(ExtKeyTagAdapter().composeLines(key), std::vector<std::string>{c.written}) << c.line;
    }
}

TEST(ExtKeyTagAdapter, WritesANewKeyWithItsFields) {
    auto key = std::make_shared<ExtKeyTag>();
    key->setTagName("EXT-X-KEY");
    // The method is set before the URI, yet the written line has the URI first: for a new key the
    // order of the setter calls does not decide the order of the attributes.
    key->setMethod("AES-128");
    key->setUri("key.bin");
    EXPECT_EQ(ExtKeyTagAdapter().composeLines(key),
              std::vector<std::string>{"#EXT-X-KEY:URI=\"key.bin\",METHOD=AES-128"});

    auto updated = readKey("#EXT-X-KEY:METHOD=AES-128,URI=\"old.bin\"");
    // On a key that was read, the new URI takes the place of the old one, here after METHOD, and
    // does not move to the front.
    updated->setUri("new.bin");
    EXPECT_EQ(ExtKeyTagAdapter().composeLines(updated),
              std::vector<std::string>{"#EXT-X-KEY:METHOD=AES-128,URI=\"new.bin\""});
}

TEST(ExtKeyTagAdapter, RefusesOtherLinesAndOtherTags) {
    // A tag whose name merely ends like the key tag's is not taken for a key.
    EXPECT_FALSE(readKey("#EXT-X-SESSION-KEY:METHOD=NONE"));
    EXPECT_FALSE(readKey("key.bin"));
    EXPECT_TRUE(ExtKeyTagAdapter().composeLines(std::make_shared<ExtInfTag>()).empty());
    EXPECT_TRUE(ExtKeyTagAdapter().composeLines(nullptr).empty());
}

}  // namespace
