#include "core/downloads/FileFetcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "ContentOrigin.h"
#include "core/NetworkError.h"
#include "core/YVException.h"
#include "support/LogCapture.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using std::chrono::seconds;
using test::OriginAnswer;

struct Outcome {
    int finished = 0;
    std::vector<Error::Ptr> failures;
    bool ended() const { return finished + failures.size() > 0; }
};

FileFetcher::Ptr startFetch(const std::string& url, Outcome& outcome) {
    auto fetcher = std::make_shared<FileFetcher>(std::make_shared<utils::Url>(url));
    fetcher->fetchFinishedEvent += [&outcome](FileFetcher*) { ++outcome.finished; };
    fetcher->fetchFailedEvent += [&outcome](FileFetcher*, Error::Ptr error) { outcome.failures.push_back(error); };
    fetcher->fetch();
    return fetcher;
}

std::string text(const std::shared_ptr<std::vector<char>>& buffer) {
    return std::string(buffer->begin(), buffer->end());
}

TEST(FileFetcher, DeliversAWholeLargeBodyOnce) {
    const std::string body(200000, 'x');
    test::ContentOrigin origin([&](const std::string&) { return OriginAnswer{200, body}; });
    Outcome outcome;
    auto fetcher = startFetch(origin.url("/big"), outcome);
    ASSERT_TRUE(test::pumpUntil([&] { return outcome.ended(); }, seconds(10)));
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(text(fetcher->getBuffer()), body);
    EXPECT_EQ(origin.requestsFor("/big"), 1);
    EXPECT_THROW(fetcher->fetch(), YVException);
}

TEST(FileFetcher, RetriesAtOnceTwiceAndKeepsOnlyTheLastAttemptsBody) {
    std::atomic<int> attempts{0};
    test::ContentOrigin origin([&](const std::string&) {
        return ++attempts < 3 ? OriginAnswer{500, "broken"} : OriginAnswer{200, "whole"};
    });
    test::LogCapture log;
    Outcome outcome;
    auto fetcher = startFetch(origin.url("/flaky"), outcome);
    ASSERT_TRUE(test::pumpUntil([&] { return outcome.ended(); }, seconds(10)));
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(text(fetcher->getBuffer()), "whole");
    EXPECT_EQ(log.count("2 retry remaining"), 1u);
    EXPECT_EQ(log.count("1 retry remaining"), 1u);
}

TEST(FileFetcher, ReportsTheThirdFailureWithItsStatus) {
    test::ContentOrigin origin([&](const std::string&) { return OriginAnswer{404, "missing"}; });
    Outcome outcome;
    auto fetcher = startFetch(origin.url("/gone"), outcome);
    ASSERT_TRUE(test::pumpUntil([&] { return outcome.ended(); }, seconds(10)));
    ASSERT_EQ(outcome.failures.size(), 1u);
    const auto error = std::dynamic_pointer_cast<NetworkError>(outcome.failures[0]);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getErrorCode(), 205);
    EXPECT_EQ(error->getHttpStatusCode(), 404);
    EXPECT_EQ(origin.requestsFor("/gone"), 3);
}

TEST(FileFetcher, RetriesASilentAttemptAfterTheTimeoutButNotAnAbortedOne) {
    std::atomic<int> quietAttempts{0};
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == "/quiet" && ++quietAttempts > 1) return OriginAnswer{200, "late"};
        OriginAnswer silent;
        silent.silent = true;
        return silent;
    });
    Outcome quiet;
    Outcome aborted;
    auto quietFetcher = startFetch(origin.url("/quiet"), quiet);
    auto abortedFetcher = startFetch(origin.url("/aborted"), aborted);
    ASSERT_TRUE(test::pumpUntil([&] { return origin.requests().size() == 2; }, seconds(10)));
    abortedFetcher->abort();
    ASSERT_TRUE(test::pumpUntil([&] { return quiet.ended(); }, seconds(FileFetcher::InactivityTimeoutSeconds + 10)));
    EXPECT_EQ(quiet.finished, 1);
    EXPECT_EQ(text(quietFetcher->getBuffer()), "late");
    test::pumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(origin.requestsFor("/aborted"), 1);
    EXPECT_FALSE(aborted.ended());
}

}  // namespace
}  // namespace yv::core::downloads
