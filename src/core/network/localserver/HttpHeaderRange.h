#pragma once

/// The byte range of one request's "Range" header, as the parser read it; handed to an IOProvider by value.
///
/// Without a usable header it is start 0, length 0, unit "". The server parses it and passes it on
/// but never answers with a partial reply.

#include <cstdint>
#include <string>

namespace yv::core::network {

struct HttpHeaderRange {
    int32_t start = 0;
    int32_t length = 0;
    std::string unit;
};

}  // namespace yv::core::network
