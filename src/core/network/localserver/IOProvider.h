#pragma once

/// The source of the bodies that the local HTTP server sends.
///
/// Shared between its creator and the server; called on the server's thread only, one request at a
/// time, while the creator goes on with other work. The server reads a body as its socket takes it,
/// on the same thread, after the call and between other requests, so the bytes must not change while
/// a source of them lives. It may throw, and so may a source's read: the server then answers 500, or
/// cuts the reply under way, and closes that connection.

#include <memory>
#include <string>
#include <vector>

#include "core/network/localserver/HttpHeaderRange.h"
#include "core/utils/ByteSource.h"

namespace yv::core::network {

class IOProvider {
public:
    using Ptr = std::shared_ptr<IOProvider>;

    IOProvider() = default;
    virtual ~IOProvider() = default;

    /// The whole body for the URI exactly as the request line gave it (not decoded), whatever the
    /// range; null when the URI names nothing, which the server answers with 404.
    virtual std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange range) = 0;

    /// The body as getData gives it, to be read in pieces as the reply goes out, so that a reply
    /// holds only what it sends; null when the URI names nothing. A HEAD request or a range reads
    /// only the length or those bytes. This one wraps getData; a provider that can read its bodies
    /// where they lie replaces it.
    virtual utils::ByteSource::Ptr openData(const std::string& uri, HttpHeaderRange range) {
        auto bytes = getData(uri, std::move(range));
        return bytes ? std::make_shared<utils::MemoryByteSource>(std::move(bytes)) : nullptr;
    }
};

}  // namespace yv::core::network
