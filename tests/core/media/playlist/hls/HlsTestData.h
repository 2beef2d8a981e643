#pragma once

/// The playlists of the HLS tests' data folder.

#include <string>

namespace yv::test::hls {

/// The whole file, byte for byte; the test fails when it cannot be read.
std::string readDataFile(const std::string& name);

}  // namespace yv::test::hls
