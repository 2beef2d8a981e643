#include "core/concurrent/AsyncQueueInternal.h"

namespace yv {

AsyncQueueInternal::AsyncQueueInternal() = default;

AsyncQueueInternal::~AsyncQueueInternal() = default;

asio::io_service& AsyncQueueInternal::getService() {
    return service;
}

}  // namespace yv
