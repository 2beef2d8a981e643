#pragma once

/// An Event that its owner may raise from any thread: invoke() posts the delivery to the main queue,
/// where the subscribers are called unless the SafeEvent has been destroyed meanwhile.
///
/// Subscribing, clearing, every delivery and the destruction run on the main-queue thread; the owner
/// destroys it there, and only once no invoke() of it can still be running elsewhere. An invoke()
/// made once the Core is gone at exit posts nothing.

#include <memory>

#include "core/Core.h"
#include "core/Log.h"
#include "core/concurrent/AsyncQueue.h"
#include "core/event/Event.h"

namespace yv {

template <typename F, typename... A>
class SafeEvent : public Event<SafeEvent<F, A...>, A...> {
    using Base = Event<SafeEvent<F, A...>, A...>;

public:
    SafeEvent() : aliveToken(std::make_shared<int>()) {}
    ~SafeEvent() { aliveToken.reset(); }

    void invoke(A... args) {
        std::weak_ptr<int> alive = aliveToken;
        std::shared_ptr<AsyncQueue> mainQueue = Core::getInstance()->getMainQueue();
        if (!mainQueue) return;
        mainQueue->queue([alive, self = this, args...] {
            if (auto token = alive.lock()) {
                self->Base::invoke(args...);
            } else {
                YV_LOG_DEBUG(nullptr, "Skipping invokation, instance is DEAD ...");
            }
        });
    }

    void clear() { Base::clear(); }

private:
    std::shared_ptr<int> aliveToken;
};

}  // namespace yv
