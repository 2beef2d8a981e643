#pragma once

/// The source of the bodies that the local HTTP server sends.
///
/// Shared between its creator and the server; called on the server's thread only, one request at a
/// time, while the creator goes on with other work. The server only reads the bytes handed out and
/// may go on sending them after the call, so they must not change. It may throw: the server then
/// answers 500 and closes that connection.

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

    /// The whole body for the URI exactly as the request line gave it (not decoded), whatever the
    /// range; null when the URI names nothing, which the server answers with 404.
    virtual std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange range) = 0;
};

}  // namespace yv::core::network
