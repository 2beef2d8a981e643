#pragma once

/// An ordered list of callbacks that its owner raises on the raising thread.
///
/// A raise calls the subscriptions present when it began, so a callback may subscribe, unsubscribe
/// or clear, even destroy the event, and that takes effect from the next raise. No lock: every
/// operation runs on one thread at a time (the main-queue thread in this library). An exception
/// from a callback leaves the raise; the callbacks after it are not called in that raise.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace yv {

template <typename Owner, typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    template <typename C>
    class Wrapper {
    public:
        explicit Wrapper(C function) : callback(std::move(function)) {}
        C callback;
    };

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds a callback at the end and returns the function that removes exactly this subscription.
    /// The remover may be called only while the event exists.
    std::function<void()> subscribe(Callback callback) {
        auto wrapper = std::make_shared<Wrapper<Callback>>(std::move(callback));
        subscribers.push_back(wrapper);
        std::weak_ptr<Wrapper<Callback>> subscription = wrapper;
        return [this, subscription] { remove(subscription); };
    }

    std::function<void()> operator+=(Callback callback) { return subscribe(callback); }

    void operator()(Args... args) { invoke(args...); }

    void invoke(Args... args) {
        const auto snapshot = subscribers;
        for (const auto& wrapper : snapshot) wrapper->callback(args...);
    }

    void clear() {
        while (!subscribers.empty()) subscribers.pop_back();
    }

private:
    void remove(const std::weak_ptr<Wrapper<Callback>>& subscription) {
        auto target = subscription.lock();
        if (!target) return;
        auto found = std::find(subscribers.begin(), subscribers.end(), target);
        if (found != subscribers.end()) subscribers.erase(found);
    }

    std::vector<std::shared_ptr<Wrapper<Callback>>> subscribers;
};

}  // namespace yv
