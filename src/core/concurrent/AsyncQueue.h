#pragma once

/// A queue of tasks over one io_service, run either by worker threads or by whoever calls poll().
///
/// queue() may be called from any thread and never runs the task itself. poll() is called by one
/// thread at a time and runs at most 128 ready tasks, in posting order; an exception from a task
/// leaves poll() and the tasks after it stay queued. A queue with workers must not be destroyed or
/// stopped from one of them: the destructor, and stopWorkers() before it, stop the service and join
/// every worker; queued tasks then no longer run. Tasks that never ran are destroyed with the service.

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace yv {

class AsyncQueueInternal;

class AsyncQueue {
public:
    explicit AsyncQueue(int workerCount);
    virtual ~AsyncQueue();
    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;

    void queue(std::function<void()> task);
    void poll();
    std::shared_ptr<AsyncQueueInternal> getService() const;
    /// Ends the workers once the tasks they are running return; later calls do nothing.
    void stopWorkers();

private:
    std::shared_ptr<AsyncQueueInternal> service;
    std::vector<std::thread> workers;
};

}  // namespace yv
