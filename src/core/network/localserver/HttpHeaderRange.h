#pragma once

/// The byte range of one request's "Range" header, as the parser read it; handed to an IOProvider by value.
///
/// Without a usable header it is start 0, length 0, unit "". The provider is handed it for what it
/// may want of it and answers with the whole body still; the server cuts the part it replies with.

#include <cstdint>
#include <string>

namespace yv::core::network {

struct HttpHeaderRange {
    int32_t start = 0;
    int32_t length = 0;
    std::string unit;
};

}  // namespace yv::core::network
