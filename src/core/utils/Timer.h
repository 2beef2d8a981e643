#pragma once

/// An inactivity timeout in whole seconds, checked by a task that re-posts itself to the main queue
/// while the timer runs. timeoutEvent is raised once each time the timeout passes while running.
///
/// Main-queue thread only; owned by a shared pointer before start(). A subscriber may start the timer
/// again from inside the event. A queued check of a timer that died is skipped.

#include <cstdint>

#include "core/LibraryObject.h"
#include "core/event/Event.h"

namespace yv::core::utils {

class Timer : public LibraryObject {
public:
    explicit Timer(unsigned int timeoutSeconds);
    ~Timer();

    void start();
    void stop();
    bool isTimedOut() const;
    void handleTimeoutCheck();

    Event<Timer, Timer*> timeoutEvent;

private:
    int64_t startTime = 0;
    unsigned int timeout;
    bool running = false;
    bool checkPosted = false;
};

}  // namespace yv::core::utils
