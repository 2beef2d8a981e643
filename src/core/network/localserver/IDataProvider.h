#pragma once

/// What the socket reader asks for the answer to one request.
///
/// Called on the reader's thread only, one request at a time. The implementation must not let an
/// exception out: a null result already means "no answer, close the connection".

#include <memory>
#include <vector>

namespace yv::core::network {

class IDataProvider {
public:
    virtual ~IDataProvider() = default;

    /// The whole response (head and body), or null when the request gets none.
    virtual std::shared_ptr<std::vector<char>> getResponseData(const std::vector<char>& request) = 0;
};

}  // namespace yv::core::network
