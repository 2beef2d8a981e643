#pragma once

/// Helpers of the data-store tests: a private directory that is removed afterwards, and short ways to
/// build row maps and read values back.

#include <SQLiteCpp/Database.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dataaccess/BinaryDataType.h"
#include "core/dataaccess/DataSource.h"
#include "core/dataaccess/TextDataType.h"
#include "support/Files.h"

namespace yv::test {

class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "yvstore-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

using Entries = std::initializer_list<std::pair<const std::string, std::string>>;

inline core::dataaccess::DataSource::RowPtr textRow(Entries entries) {
    return std::make_shared<core::dataaccess::DataSource::Row>(entries);
}

inline std::shared_ptr<std::vector<char>> bytesOf(const std::string& text) {
    return std::make_shared<std::vector<char>>(text.begin(), text.end());
}

inline std::shared_ptr<core::dataaccess::DataType> text(const std::string& value) {
    return std::make_shared<core::dataaccess::TextDataType>(value);
}

inline std::shared_ptr<core::dataaccess::DataType> bytes(const std::string& value) {
    return std::make_shared<core::dataaccess::BinaryDataType>(bytesOf(value));
}

/// The text of a mixed row's entry; "<absent>" or "<bytes>" when it holds none.
inline std::string textIn(const core::dataaccess::DataSource::MixedRowPtr& row, const std::string& key) {
    auto found = row->find(key);
    if (found == row->end()) return "<absent>";
    auto* value = dynamic_cast<const core::dataaccess::TextDataType*>(found->second.get());
    return value ? value->getString() : "<bytes>";
}

/// The bytes of a mixed row's entry as a string; "<absent>" or "<text>" when it holds none.
inline std::string bytesIn(const core::dataaccess::DataSource::MixedRowPtr& row, const std::string& key) {
    auto found = row->find(key);
    if (found == row->end()) return "<absent>";
    auto* value = dynamic_cast<const core::dataaccess::BinaryDataType*>(found->second.get());
    if (!value) return "<text>";
    return std::string(value->getData()->begin(), value->getData()->end());
}

inline std::string fileContent(const std::string& path) {
    return readWholeFile(path).value_or("");
}

/// One number read straight from the file with a connection of the test's own.
inline long long countIn(const std::string& path, const std::string& sql) {
    SQLite::Database database(path, SQLite::OPEN_READONLY);
    return database.execAndGet(sql).getInt64();
}

}  // namespace yv::test
