#pragma once

/// Holds the io_service under an AsyncQueue, shared with whoever creates sockets, timers or resolvers on it.
///
/// Shared ownership: the service lives until the last holder is released, and handlers that never ran
/// are destroyed with it. Posting to the service is safe from any thread; running it is the queue's affair.

#include <asio.hpp>

namespace yv {

class AsyncQueueInternal {
public:
    AsyncQueueInternal();
    virtual ~AsyncQueueInternal();

    asio::io_service& getService();

private:
    asio::io_service service;
};

}  // namespace yv
