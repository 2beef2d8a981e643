#include "core/utils/Timer.h"

#include <chrono>

namespace yv::core::utils {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;

int64_t nowMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Timer::Timer(unsigned int timeoutSeconds) : timeout(timeoutSeconds) {}

Timer::~Timer() = default;

void Timer::start() {
    if (!checkPosted) {
        scheduleToMainQueue([this] { handleTimeoutCheck(); });
        checkPosted = true;
    }
    startTime = nowMicroseconds();
    running = true;
}

void Timer::stop() {
    running = false;
}

bool Timer::isTimedOut() const {
    if (!running) return false;
    const int64_t elapsedSeconds = (nowMicroseconds() - startTime) / kMicrosecondsPerSecond;
    return elapsedSeconds >= static_cast<int64_t>(timeout);
}

void Timer::handleTimeoutCheck() {
    if (isTimedOut()) {
        running = false;
        checkPosted = false;
        timeoutEvent(this);
    } else if (running) {
        scheduleToMainQueue([this] { handleTimeoutCheck(); });
    } else {
        checkPosted = false;
    }
}

}  // namespace yv::core::utils
