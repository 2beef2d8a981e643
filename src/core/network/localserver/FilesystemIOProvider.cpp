#include "core/network/localserver/FilesystemIOProvider.h"

#include <sys/stat.h>

#include <fstream>
#include <limits>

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

// Only a regular file has a size to read: a directory opens but reports a size of no meaning, and
// opening a pipe waits for a writer.
bool isRegularFile(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

FilesystemIOProvider::FilesystemIOProvider(std::string root) : root(std::move(root)) {}

std::shared_ptr<std::vector<char>> FilesystemIOProvider::getFileByURI(std::string uri) {
    if (hasParentSegment(uri)) return nullptr;
    // Joined to a root without a final '/', a URI must start one, or it names a sibling of the root.
    if (!root.empty() && root.back() != '/' && uri.compare(0, 1, "/") != 0) return nullptr;
    const std::string name = root + uri;
    if (!isRegularFile(name)) return nullptr;
    std::ifstream file(name, std::ios::binary | std::ios::ate);
    if (!file.is_open()) return nullptr;
    const std::streamoff size = file.tellg();
    // A file too large for this platform's memory (beyond 4 GiB where size_t has 32 bits) is not read.
    if (size < 0 || static_cast<unsigned long long>(size) > std::numeric_limits<size_t>::max()) return nullptr;
    auto data = std::make_shared<std::vector<char>>(static_cast<size_t>(size), 0);
    YV_LOG_DEBUG(nullptr, "Data size = %d", static_cast<int>(data->size()));
    file.seekg(0);
    file.read(data->data(), static_cast<std::streamsize>(data->size()));
    if (!file) return nullptr;
    return data;
}

}  // namespace yv::core::network
