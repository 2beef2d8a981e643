#include "core/concurrent/AsyncQueue.h"

#include <exception>

#include "core/Log.h"
#include "core/concurrent/AsyncQueueInternal.h"

namespace yv {

namespace {
constexpr int kTasksPerPoll = 128;
}

AsyncQueue::AsyncQueue(int workerCount) {
    YV_LOG_DEBUG(this, "ctor");
    service = std::make_shared<AsyncQueueInternal>();
    YV_LOG_DEBUG(nullptr, "Creating internal Queue %p", static_cast<void*>(service.get()));
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back([holder = service] {
            asio::io_service::work work(holder->getService());
            // A task that lets an exception out (an allocation that failed, say) must not end the
            // process; the worker takes up the next task.
            for (;;) {
                try {
                    holder->getService().run();
                    return;
                } catch (const std::exception& e) {
                    YV_LOG_ERROR(nullptr, "A task of a worker failed: %s", e.what());
                } catch (...) {
                    YV_LOG_ERROR(nullptr, "A task of a worker failed");
                }
            }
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
