/*
 * Drives a FileDownloadQueue against a local origin and checks its events, its counts and what
 * ends up in its repository. A URL passes from schedule() through a waiting list into one of five
 * concurrent fetches, and its end is reported as a stored item or a failure. The tests pump the
 * main queue while they wait for those events. The outcome is then read both from the recorded
 * events and from the repository.
 */
#include "core/downloads/FileDownloadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "ContentOrigin.h"
#include "DownloadTestFiles.h"
#include "core/NetworkError.h"
#include "support/LogCapture.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using std::chrono::seconds;
using test::OriginAnswer;

// Records the queue's events in the order they are raised. The handlers hold this object's
// address, so it must not be copied, moved or destroyed while events may still come.
struct QueueEvents {
    explicit QueueEvents(FileDownloadQueue& queue) {
        queue.itemDownloadedEvent += [this](FileDownloadQueue*, std::string url) { stored.push_back(url); };
        queue.queueFailedEvent += [this](FileDownloadQueue*, Error::Ptr error) { failures.push_back(error); };
    }
    std::vector<std::string> stored;
    std::vector<Error::Ptr> failures;
};

utils::Url::Ptr url(const test::ContentOrigin& origin, const std::string& target) {
    return std::make_shared<utils::Url>(origin.url(target));
}

std::string read(FileDownloadQueue& queue, const std::string& url) {
    const auto data = queue.getDownloadRepository()->readItem(url);
    // A missing item turns into a marker text, so a comparison fails with a readable message
    // instead of dereferencing null.
    return data ? std::string(data->begin(), data->end()) : "<null>";
}

TEST(FileDownloadQueue, RunsFiveFetchesAtOnceAndStoresEveryUrlOnce) {
    test::TemporaryDirectory directory;
    test::ContentOrigin origin([](const std::string& target) {
        return OriginAnswer{200, test::generatedBody(target)};
    });
    auto queue = std::make_shared<FileDownloadQueue>(directory.file("q.db"), 5);
    QueueEvents events(*queue);
    for (int i = 0; i < 7; ++i) queue->schedule(url(origin, "/item/" + std::to_string(i)));
    queue->schedule(url(origin, "/item/6"));
    EXPECT_TRUE(queue->isStarted());
    // Seven different URLs less the five being fetched leave two waiting. The second request for
    // /item/6 adds nothing, because that URL is already in the queue.
    EXPECT_EQ(queue->getQueuedItemsCount(), 2);
    ASSERT_TRUE(test::pumpUntil([&] { return events.stored.size() == 7; }, seconds(10)));
    for (int i = 0; i < 7; ++i) {
        const auto target = "/item/" + std::to_string(i);
        EXPECT_EQ(read(*queue, origin.url(target)), test::generatedBody(target));
        EXPECT_EQ(origin.requestsFor(target), 1) << target;
    }
    test::LogCapture log;
    // The URL is in the repository by now, so scheduling it is logged and dropped, and the queue
    // stays empty.
    queue->schedule(url(origin, "/item/3"));
    EXPECT_EQ(log.count("as its already downloaded"), 1u);
    EXPECT_TRUE(queue->isEmpty());
}

TEST(FileDownloadQueue, ReportsA404LikeAnyOtherFailureAndStoresNothingForEither) {
    test::TemporaryDirectory directory;
    test::ContentOrigin origin([](const std::string& target) {
        return target == "/missing" ? OriginAnswer{404, "not here"} : OriginAnswer{500, "broken"};
    });
    for (const int status : {404, 500}) {
        // Each status gets its own database, so the item count of 0 is checked separately for
        // both.
        auto queue = std::make_shared<FileDownloadQueue>(directory.file(std::to_string(status) + ".db"), 5);
        QueueEvents events(*queue);
        const std::string target = status == 404 ? "/missing" : "/broken";
        queue->schedule(url(origin, target));
        ASSERT_TRUE(test::pumpUntil([&] { return !events.failures.empty(); }, seconds(10))) << status;
        // The extra pumping gives a second failure or a late store the chance to show up before
        // the counts are checked.
        test::pumpFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(events.stored.empty()) << status;
        ASSERT_EQ(events.failures.size(), 1u) << status;
        const auto error = std::dynamic_pointer_cast<NetworkError>(events.failures[0]);
        ASSERT_NE(error, nullptr) << status;
        EXPECT_EQ(error->getErrorCode(), 205) << status;
        EXPECT_EQ(error->getHttpStatusCode(), status);
        EXPECT_EQ(error->getUrl(), origin.url(target));
        // One attempt and two retries reach the origin, yet the queue reports a single failure.
        EXPECT_EQ(origin.requestsFor(target), 3) << status;
        EXPECT_EQ(queue->getDownloadRepository()->findItemByUrl(origin.url(target)), nullptr) << status;
        EXPECT_EQ(queue->getDownloadRepository()->getItemCount(), 0u) << status;
    }
}

TEST(FileDownloadQueue, StopAbandonsRunningAndWaitingUrlsWhichCanBeScheduledAgain) {
    test::TemporaryDirectory directory;
    // The origin's handler reads this flag while the test changes it, hence the atomic. It is
    // declared before the origin, which refers to it.
    std::atomic<bool> answering{false};
    test::ContentOrigin origin([&](const std::string& target) {
        OriginAnswer answer{200, test::generatedBody(target)};
        answer.silent = !answering;
        return answer;
    });
    auto queue = std::make_shared<FileDownloadQueue>(directory.file("q.db"), 5);
    QueueEvents events(*queue);
    for (int i = 0; i < 15; ++i) queue->schedule(url(origin, "/item/" + std::to_string(i)));
    // Five requests at the origin mean that five fetches are running and the other ten URLs wait,
    // so stop() meets both kinds.
    ASSERT_TRUE(test::pumpUntil([&] { return origin.requests().size() == 5; }, seconds(10)));
    queue->stop();
    EXPECT_FALSE(queue->isStarted());
    EXPECT_EQ(queue->getQueuedItemsCount(), 0);
    answering = true;
    // All 15 URLs are scheduled again. If stop() had left some marked as running or waiting, they
    // would be taken for duplicates and never stored.
    for (int i = 0; i < 15; ++i) queue->schedule(url(origin, "/item/" + std::to_string(i)));
    ASSERT_TRUE(test::pumpUntil([&] { return events.stored.size() == 15; }, seconds(10)));
    // An abandoned fetch that still reported its end would push the count above 15 or add a
    // failure in this time.
    test::pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(events.stored.size(), 15u);
    EXPECT_TRUE(events.failures.empty());
}

}  // namespace
}  // namespace yv::core::downloads
