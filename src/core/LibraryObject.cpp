#include "core/LibraryObject.h"

#include "core/Core.h"
#include "core/Log.h"
#include "core/concurrent/AsyncQueue.h"

namespace yv::core {

LibraryObject::LibraryObject() = default;

LibraryObject::~LibraryObject() = default;

void LibraryObject::scheduleToMainQueue(std::function<void()> task) {
    std::weak_ptr<LibraryObject> self = shared_from_this();
    std::shared_ptr<AsyncQueue> mainQueue = Core::getInstance()->getMainQueue();
    if (!mainQueue) return;
    mainQueue->queue([self, task = std::move(task)] {
        if (auto alive = self.lock()) {
            task();
        } else {
            YV_LOG_DEBUG(nullptr, "Skipping execution, instance is DEAD ...");
        }
    });
}

}  // namespace yv::core
