#include "HlsTestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace yv::test::hls {

std::string readDataFile(const std::string& name) {
    std::ifstream file(std::string(YV_HLS_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace yv::test::hls
