#pragma once

/// The parsed head of one request to the local server: the request line and up to 35 header lines.
///
/// A plain value, copied member by member; only the first count slots are meaningful.

#include <array>
#include <cstdint>
#include <string>

namespace yv::core::network {

struct HttpHeader {
    static constexpr int kMaxHeaderLines = 35;

    struct YvDrmStreamHeaderValue {
        std::string name;
        std::string value;
    };

    std::string method;
    std::string uri;
    std::string version;
    int32_t count = 0;
    std::array<YvDrmStreamHeaderValue, kMaxHeaderLines> headers;
};

}  // namespace yv::core::network
