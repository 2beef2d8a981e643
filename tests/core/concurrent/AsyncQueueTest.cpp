/*
 * Checks where and when a queue runs its tasks: on the polling thread when it has no workers, on
 * the workers otherwise, with the destructor waiting for a running task.
 */
#include "core/concurrent/AsyncQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/MainQueuePump.h"

namespace {

using namespace std::chrono_literals;
using yv::AsyncQueue;

TEST(AsyncQueue, WithoutWorkersRunsTasksOnlyWhenPolled) {
    AsyncQueue queue(0);
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    queue.queue([&] { ranOn = std::this_thread::get_id(); });
    // A default id belongs to no thread, so the task has not run yet.
    EXPECT_EQ(ranOn, std::thread::id());
    queue.poll();
    EXPECT_EQ(ranOn, caller);
}

TEST(AsyncQueue, WorkersRunEveryTask) {
    // Declared before the queue and so destroyed after it, as the workers write to it.
    std::atomic<int> ran{0};
    AsyncQueue queue(4);
    for (int i = 0; i < 100; ++i) queue.queue([&] { ++ran; });
    EXPECT_TRUE(yv::test::pumpUntil([&] { return ran == 100; }, 10s));
}

TEST(AsyncQueue, DestructionReturnsOnlyAfterARunningTaskHasEnded) {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    {
        AsyncQueue queue(2);
        queue.queue([&] {
            started = true;
            // Long enough that a destructor that did not join would return first.
            std::this_thread::sleep_for(50ms);
            ended = true;
        });
        // Without this wait the queue could be destroyed before a worker has taken the task.
        ASSERT_TRUE(yv::test::pumpUntil([&] { return started.load(); }, 10s));
    }
    EXPECT_TRUE(ended);
}

}  // namespace
