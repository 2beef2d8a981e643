#include "core/Core.h"

#include "core/Log.h"
#include "core/YVException.h"
#include "core/concurrent/AsyncQueue.h"

namespace yv {

Core* Core::getInstance() {
    // Never destroyed: threads that the process does not join may still post to the main queue while
    // it exits, after the program's statics have gone.
    static Core* const instance = new Core;
    return instance;
}

Core::Core() : mainQueue(std::make_shared<AsyncQueue>(0)) {}

Core::~Core() {
    YV_LOG_DEBUG(nullptr, "Core destructor");
    // A thread that is still polling keeps its own reference, so the queue outlives its last poll.
    std::atomic_store(&mainQueue, std::shared_ptr<AsyncQueue>());
    dataSourcePlugin.reset();
}

void Core::initializeResources() {}

void Core::releaseResources() {}

std::string Core::getVersion() const {
    return "1";
}

std::shared_ptr<AsyncQueue> Core::getMainQueue() const {
    return std::atomic_load(&mainQueue);
}

void Core::processMessages() {
    std::shared_ptr<AsyncQueue> queue = getMainQueue();
    if (!queue) YV_THROW_LOGGED(this, "Attempting to poll with uninitialized resources");
    queue->poll();
}

}  // namespace yv
