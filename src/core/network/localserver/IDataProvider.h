#pragma once

/// What the socket reader asks for the answer to each request of a connection.
///
/// Called on the reader's thread only, one request at a time. The implementation must not let an
/// exception out; every request it takes gets a reply.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace yv::core::network {

/// One reply as it goes out: the head, then bodyLength bytes of the body from bodyStart. The body
/// is shared, not copied, with every other reply and holder of the same bytes, and never changed.
struct Reply {
    std::string head;
    std::shared_ptr<const std::vector<char>> body;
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
