#pragma once

/// A run of bytes of fixed length that is read in pieces where it lies, such as a value in a
/// database file, so that a reader holds only the piece it reads.
///
/// Its owner reads it on one thread at a time. read() throws when the bytes can no longer be read
/// (the store was closed, the value changed); the source is then of no further use. release() lets
/// go of what a source keeps open between reads; the next read takes it again.

#include <cstddef>
#include <memory>
#include <vector>

namespace yv::core::utils {

class ByteSource {
public:
    using Ptr = std::shared_ptr<ByteSource>;

    virtual ~ByteSource() = default;

    virtual size_t size() const = 0;
    /// Copies up to length bytes from offset on into out and returns how many; 0 only past the end.
    virtual size_t read(size_t offset, char* out, size_t length) = 0;
    virtual void release() {}
};

/// A source over bytes in memory, which it shares and never changes.
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::shared_ptr<const std::vector<char>> bytes);

    size_t size() const override;
    size_t read(size_t offset, char* out, size_t length) override;

private:
    std::shared_ptr<const std::vector<char>> bytes;
};

}  // namespace yv::core::utils
