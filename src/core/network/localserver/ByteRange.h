#pragma once

/// What a request's "Range" field asks of a body of known length, read as HTTP/1.1 defines byte
/// ranges. Stateless; safe on any thread.
///
/// One range is served as a part. A field that is not one well-formed byte range (another unit,
/// a syntax error, a first position after the last, several ranges) leaves the whole body to be
/// served, as a server may answer any range with the whole representation.

#include <cstddef>
#include <string>

namespace yv::core::network {

struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };

    Kind kind = Kind::Whole;
    size_t first = 0;
    size_t length = 0;
};

/// The part of a body of bodyLength bytes that the field's value selects.
ByteRange resolveByteRange(const std::string& value, size_t bodyLength);

}  // namespace yv::core::network
