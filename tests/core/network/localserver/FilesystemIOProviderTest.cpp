/*
 * Checks that files are read whole from below a root directory and that paths leading elsewhere
 * give a null result. The test builds a temporary root with one file inside it and two outside, so
 * a refusal cannot be explained by a missing file.
 */
#include "core/network/localserver/FilesystemIOProvider.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using yv::core::network::FilesystemIOProvider;
using yv::core::network::HttpHeaderRange;

namespace {

class FileServingProvider : public FilesystemIOProvider {
public:
    using FilesystemIOProvider::FilesystemIOProvider;

    std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange) override { return getFileByURI(uri); }
};

}  // namespace

TEST(FilesystemIOProvider, ReadsWholeFilesBelowItsRootOnly) {
    char pattern[] = "/tmp/yv-files-XXXXXX";
    const std::string root = mkdtemp(pattern);
    // The explicit length keeps the zero byte and what follows it; a plain literal would end after
    // "ab".
    std::ofstream(root + "/chunk.m4s", std::ios::binary) << std::string("ab\0cd", 5);
    std::ofstream(root + "/../yv-outside-file") << "outside";

    auto provider = std::make_shared<FileServingProvider>(root);
    const auto chunk = provider->getData("/chunk.m4s", {});
    ASSERT_TRUE(chunk);
    EXPECT_EQ(std::string(chunk->begin(), chunk->end()), std::string("ab\0cd", 5));
    EXPECT_FALSE(provider->getData("/missing.m4s", {}));
    EXPECT_FALSE(provider->getData("/../yv-outside-file", {}));
    EXPECT_FALSE(provider->getData("/sub/../../yv-outside-file", {}));
    EXPECT_FALSE(provider->getData("/", {})) << "a directory is no file";
    EXPECT_FALSE(provider->getData("", {})) << "the root itself is no file";

    // A sibling whose name begins with the root's own is outside it as well.
    std::ofstream(root + "-sibling") << "outside";
    // Joined as plain text, root and URI name the sibling file, which exists. A check that only
    // compares the beginning of the path would let it through.
    EXPECT_FALSE(provider->getData("-sibling", {}));
    auto withSlash = std::make_shared<FileServingProvider>(root + "/");
    ASSERT_TRUE(withSlash->getData("chunk.m4s", {}));

    std::remove((root + "/chunk.m4s").c_str());
    std::remove((root + "/../yv-outside-file").c_str());
    std::remove((root + "-sibling").c_str());
    // rmdir removes only an empty directory, so the files go first.
    rmdir(root.c_str());
}
