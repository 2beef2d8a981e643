/*
 * Runs Timer against the real clock while pumpUntil and pumpFor work through the main queue, and
 * counts how often timeoutEvent is raised. Nothing is expected to fire unless the test pumps after
 * start(). The timers are held by shared_ptr, and the last test relies on the release of that
 * pointer.
 */
#include "core/utils/Timer.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/MainQueuePump.h"

namespace {

using namespace std::chrono_literals;
using yv::core::utils::Timer;
using yv::test::pumpFor;
using yv::test::pumpUntil;

TEST(Timer, FiresOnceWhenItsTimeoutPasses) {
    auto timer = std::make_shared<Timer>(1);
    int fired = 0;
    timer->timeoutEvent += [&](Timer*) { ++fired; };
    timer->start();
    ASSERT_TRUE(pumpUntil([&] { return fired > 0; }, 5s));
    // Pumping on after the first event would reveal a second one.
    pumpFor(300ms);
    EXPECT_EQ(fired, 1);
}

TEST(Timer, ZeroSecondsFiresAtTheFirstCheck) {
    auto timer = std::make_shared<Timer>(0);
    int fired = 0;
    timer->timeoutEvent += [&](Timer*) { ++fired; };
    timer->start();
    EXPECT_TRUE(pumpUntil([&] { return fired == 1; }, 1s));
}

TEST(Timer, RestartFromTheEventFiresAgain) {
    auto timer = std::make_shared<Timer>(0);
    int fired = 0;
    timer->timeoutEvent += [&](Timer* t) {
        // Restarts after the first and second event only, so the count ends at 3.
        if (++fired < 3) t->start();
    };
    timer->start();
    EXPECT_TRUE(pumpUntil([&] { return fired == 3; }, 2s));
}

TEST(Timer, StoppedNeverFiresAndRestartedKeepsOneCheck) {
    auto timer = std::make_shared<Timer>(0);
    int fired = 0;
    timer->timeoutEvent += [&](Timer*) { ++fired; };
    timer->start();
    timer->stop();
    pumpFor(50ms);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer->isTimedOut());

    // Two starts around a stop must leave one pending check; if the first survived, `fired` would
    // reach 2.
    timer->start();
    timer->stop();
    timer->start();
    EXPECT_TRUE(pumpUntil([&] { return fired > 0; }, 1s));
    pumpFor(50ms);
    EXPECT_EQ(fired, 1);
}

TEST(Timer, ARestartedTimerDoesNotFireBeforeItsTimeout) {
    auto timer = std::make_shared<Timer>(1);
    int fired = 0;
    timer->timeoutEvent += [&](Timer*) { ++fired; };
    timer->start();
    // The 1 s timeout is restarted about every 100 ms for 2.5 s, so it would have passed if
    // start() did not begin it anew.
    const auto end = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < end) {
        timer->start();
        pumpFor(100ms);
    }
    EXPECT_EQ(fired, 0);
}

TEST(Timer, AReleasedTimerRaisesNothing) {
    // Checks left over from earlier tests could log the same message and spoil the count of one.
    yv::test::drainMainQueue();
    yv::test::LogCapture capture;
    auto timer = std::make_shared<Timer>(0);
    int fired = 0;
    timer->timeoutEvent += [&](Timer*) { ++fired; };
    timer->start();
    timer.reset();
    pumpFor(20ms);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(capture.count("Skipping execution, instance is DEAD ..."), 1u);
}

}  // namespace
