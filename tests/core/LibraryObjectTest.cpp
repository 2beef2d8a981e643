/*
 * Checks that work scheduled through an object runs on the main queue while the object lives, and
 * is skipped with a log line once it is gone.
 */
#include "core/LibraryObject.h"

#include <gtest/gtest.h>

#include "core/Core.h"
#include "support/LogCapture.h"
#include "support/MainQueuePump.h"

namespace {

using yv::core::LibraryObject;

TEST(LibraryObject, RunsScheduledWorkOnlyWhileAlive) {
    auto object = std::make_shared<LibraryObject>();
    int ran = 0;
    object->scheduleToMainQueue([&] { ++ran; });
    yv::Core::getInstance()->processMessages();
    EXPECT_EQ(ran, 1);

    yv::test::drainMainQueue();
    yv::test::LogCapture capture;
    object->scheduleToMainQueue([&] { ++ran; });
    // The task is queued but has not run yet, so it meets a dead object when the queue is
    // processed.
    object.reset();
    yv::Core::getInstance()->processMessages();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(capture.count("Skipping execution, instance is DEAD ..."), 1u);
}

TEST(LibraryObject, RefusesToScheduleWhenNoSharedPointerOwnsIt) {
    LibraryObject object;
    EXPECT_THROW(object.scheduleToMainQueue([] {}), std::bad_weak_ptr);
}

}  // namespace
