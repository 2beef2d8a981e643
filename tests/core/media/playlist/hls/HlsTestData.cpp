/*
 * Reads a data file by name; a failed read fails the test but still returns "" to it.
 */
#include "HlsTestData.h"

#include <gtest/gtest.h>

#include "support/Files.h"

namespace yv::test::hls {

std::string readDataFile(const std::string& name) {
    const auto text = readWholeFile(std::string(YV_HLS_TEST_DATA) + "/" + name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

}  // namespace yv::test::hls
