#pragma once

/// Reads a whole file for a test: data files, files that the code under test wrote, media to serve.

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace yv::test {

/// The bytes of the file, or nothing when it cannot be opened.
inline std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace yv::test
