#include "core/utils/ByteSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace yv::core::utils {

MemoryByteSource::MemoryByteSource(std::shared_ptr<const std::vector<char>> bytes) : bytes(std::move(bytes)) {}

size_t MemoryByteSource::size() const {
    return bytes ? bytes->size() : 0;
}

size_t MemoryByteSource::read(size_t offset, char* out, size_t length) {
    if (offset >= size()) return 0;
    const size_t count = std::min(length, size() - offset);
    std::memcpy(out, bytes->data() + offset, count);
    return count;
}

}  // namespace yv::core::utils
