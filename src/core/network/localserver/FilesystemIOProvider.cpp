#include "core/network/localserver/FilesystemIOProvider.h"

#include <fstream>

#include "core/Log.h"

namespace yv::core::network {

namespace {

bool hasParentSegment(const std::string& uri) {
    size_t start = 0;
    while (start <= uri.size()) {
        size_t end = uri.find('/', start);
        if (end == std::string::npos) end = uri.size();
        if (uri.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

FilesystemIOProvider::FilesystemIOProvider(std::string root) : root(std::move(root)) {}

std::shared_ptr<std::vector<char>> FilesystemIOProvider::getFileByURI(std::string uri) {
    if (hasParentSegment(uri)) return nullptr;
    std::ifstream file(root + uri, std::ios::binary | std::ios::ate);
    if (!file.is_open()) return nullptr;
    const std::streamoff size = file.tellg();
    if (size < 0) return nullptr;
    auto data = std::make_shared<std::vector<char>>(static_cast<size_t>(size), 0);
    YV_LOG_DEBUG(nullptr, "Data size = %d", static_cast<int>(data->size()));
    file.seekg(0);
    file.read(data->data(), size);
    if (!file) return nullptr;
    return data;
}

}  // namespace yv::core::network
