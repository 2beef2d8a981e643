#pragma once

/// The source of the bodies that the local HTTP server sends.
///
/// Shared between its creator and the server; called on the server's thread only, one request at a
/// time, while the creator goes on with other work. It may throw: the server then sends no reply and
/// closes that connection.

#include <memory>
#include <string>
#include <vector>

#include "core/network/localserver/HttpHeaderRange.h"

namespace yv::core::network {

class IOProvider {
public:
    using Ptr = std::shared_ptr<IOProvider>;

    IOProvider() = default;
    virtual ~IOProvider() = default;

    /// The body for the URI exactly as the request line gave it (not decoded), or null or empty for none.
    virtual std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange range) = 0;
};

}  // namespace yv::core::network
