#pragma once

/// Holds the io_service under an AsyncQueue, shared with whoever creates sockets, timers or resolvers on it.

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
