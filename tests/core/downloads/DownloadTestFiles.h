#pragma once

/// A directory of its own for each test's database files, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace yv::test {

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "yv-downloads-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
        root = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    std::string file(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

}  // namespace yv::test
