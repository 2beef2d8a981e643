#pragma once

/// What the socket reader asks for the answer to each request of a connection.
///
/// Called on the reader's thread only, one request at a time. The implementation must not let an
/// exception out; every request it takes gets a reply.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/utils/ByteSource.h"

namespace yv::core::network {

/// One reply as it goes out: the head, then bodyLength bytes of the body from bodyStart, read from
/// the body's source a piece at a time as the socket takes them.
struct Reply {
    std::string head;
    utils::ByteSource::Ptr body;
    size_t bodyStart = 0;
    size_t bodyLength = 0;
    /// The connection closes once this reply has gone out.
    bool closeAfter = false;
};

class IDataProvider {
public:
    virtual ~IDataProvider() = default;

    /// Answers the request at the front of the bytes received on a connection and returns how
    /// many of them it took; 0, with the reply untouched, while its head has not arrived whole.
    virtual size_t answerRequest(const char* data, size_t size, Reply& reply) = 0;
};

}  // namespace yv::core::network
