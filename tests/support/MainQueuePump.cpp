/*
 * Runs the main queue from the calling thread by calling Core::processMessages() in loops bounded
 * by a deadline or a call count.
 */
#include "support/MainQueuePump.h"

#include <thread>

#include "core/Core.h"

namespace yv::test {

namespace {
constexpr std::chrono::microseconds kIdlePause{200};
constexpr int kDrainingCalls = 100;
}  // namespace

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is tested before the clock, so a zero deadline still tests it once, and work
    // finished by the last pump counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Core::getInstance()->processMessages();
        std::this_thread::sleep_for(kIdlePause);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
}

void drainMainQueue() {
    for (int i = 0; i < kDrainingCalls; ++i) Core::getInstance()->processMessages();
}

}  // namespace yv::test
