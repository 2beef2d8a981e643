#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HostLog.h"
#include "core/Core.h"
#include "core/Log.h"

// Built from the Core's own sources without the rest of the library, whose network queue makes the
// Core while the library loads: here no Core exists until the threads below ask for it.

namespace {

std::mutex lock;
int queuesMade = 0;

void countQueues(void*, int, const char*, const char* text) {
    std::lock_guard<std::mutex> guard(lock);
    if (std::string(text).find("Creating internal Queue") != std::string::npos) ++queuesMade;
}

TEST(CoreFirstCall, ConcurrentFirstCallsMakeOneCoreWithOneMainQueue) {
    *_YVVantrelMacroLoggerLevel |= yv::LogLevelDebug;
    hostLogSetSink(&countQueues, nullptr);
    constexpr int callers = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<yv::Core*> seen(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go) std::this_thread::yield();
            seen[i] = yv::Core::getInstance();
        });
    }
    while (ready < callers) std::this_thread::yield();
    go = true;
    for (auto& thread : threads) thread.join();
    hostLogSetSink(nullptr, nullptr);

    EXPECT_EQ(std::set<yv::Core*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(queuesMade, 1);
    EXPECT_TRUE(yv::Core::getInstance()->getMainQueue());
}

}  // namespace
