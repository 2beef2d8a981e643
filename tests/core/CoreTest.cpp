#include "core/Core.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/concurrent/AsyncQueue.h"
#include "core/utils/Timer.h"
#include "support/MainQueuePump.h"

namespace {

using yv::AsyncQueue;
using yv::Core;
using yv::test::drainMainQueue;

void post(std::function<void()> task) {
    Core::getInstance()->getMainQueue()->queue(std::move(task));
}

TEST(Core, RunsAtMost128TasksPerCallInPostingOrder) {
    drainMainQueue();
    std::vector<int> ran;
    for (int i = 0; i < 200; ++i) post([&ran, i] { ran.push_back(i); });
    Core::getInstance()->processMessages();
    ASSERT_EQ(ran.size(), 128u);
    Core::getInstance()->processMessages();
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[i], i);
}

TEST(Core, RunsATaskPostedAfterAnEmptyPollInTheNextCall) {
    drainMainQueue();
    Core::getInstance()->processMessages();
    int ran = 0;
    post([&] {
        ++ran;
        post([&] { ++ran; });
    });
    Core::getInstance()->processMessages();
    EXPECT_EQ(ran, 2);
}

TEST(Core, AThrowingTaskReachesTheCallerAndTheRestWaits) {
    drainMainQueue();
    bool later = false;
    post([] { throw std::runtime_error("boom"); });
    post([&] { later = true; });
    EXPECT_THROW(Core::getInstance()->processMessages(), std::runtime_error);
    EXPECT_FALSE(later);
    Core::getInstance()->processMessages();
    EXPECT_TRUE(later);
}

// Concurrent first calls are tested in a program of their own (CoreFirstCallTest.cpp): in this one the
// library has made the Core while loading.
TEST(Core, KeepsItsMainQueueThroughInitializeAndRelease) {
    const auto mainQueue = Core::getInstance()->getMainQueue();
    Core::getInstance()->initializeResources();
    Core::getInstance()->releaseResources();
    EXPECT_EQ(Core::getInstance()->getMainQueue(), mainQueue);
    EXPECT_EQ(Core::getInstance()->getVersion(), "1");
}

// A queue with busy workers posting to the main queue, a running timer and queued tasks: the
// process must still end cleanly. The case runs in a process of its own, whose exit runs the
// destructors of the queues and the Core while all of that is going on.
void exitWhileBusy() {
    static std::atomic<int> posted{0};
    static std::function<void()> repost;
    static AsyncQueue workers(4);
    repost = [] {
        Core::getInstance()->getMainQueue()->queue([] {});
        ++posted;
        workers.queue(repost);
    };
    for (int i = 0; i < 8; ++i) workers.queue(repost);
    static auto timer = std::make_shared<yv::core::utils::Timer>(30);
    timer->start();
    for (int i = 0; i < 1000; ++i) post([] {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (posted < 1000 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::exit(posted < 1000 ? 2 : 0);
}

TEST(CoreDeathTest, ExitsCleanlyWithWorkersBusyAndTasksQueued) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileBusy(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
