#include "core/concurrent/AsyncQueue.h"

#include "core/Core.h"
#include "core/Log.h"
#include "core/concurrent/AsyncQueueInternal.h"

namespace yv {

namespace {
constexpr int kTasksPerPoll = 128;
}

AsyncQueue::AsyncQueue(int workerCount) {
    YV_LOG_DEBUG(this, "ctor");
    // Workers post to the main queue. Making the Core first means it is destroyed after this
    // queue at exit, so no worker can reach a Core that is gone.
    if (workerCount > 0) Core::getInstance();
    service = std::make_shared<AsyncQueueInternal>();
    YV_LOG_DEBUG(nullptr, "Creating internal Queue %p", static_cast<void*>(service.get()));
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back([holder = service] {
            asio::io_service::work work(holder->getService());
            holder->getService().run();
        });
    }
}

AsyncQueue::~AsyncQueue() {
    YV_LOG_DEBUG(nullptr, "AsyncQueue Destructor %p", static_cast<void*>(this));
    stopWorkers();
}

void AsyncQueue::stopWorkers() {
    if (workers.empty()) return;
    service->getService().stop();
    for (auto& worker : workers) worker.join();
    workers.clear();
}

void AsyncQueue::queue(std::function<void()> task) {
    service->getService().post(std::move(task));
}

void AsyncQueue::poll() {
    asio::io_service& io = service->getService();
    for (int i = 0; i < kTasksPerPoll; ++i) {
        if (io.poll_one() == 0) {
            io.reset();
            return;
        }
    }
}

std::shared_ptr<AsyncQueueInternal> AsyncQueue::getService() const {
    return service;
}

}  // namespace yv
