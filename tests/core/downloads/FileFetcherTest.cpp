/*
 * Runs single FileFetcher downloads against local origins and checks how each one ends: one
 * finished event with the body in the buffer, or one failed event with an error. startFetch
 * connects both events to an Outcome and starts the fetch, and the test pumps the main queue until
 * that Outcome has ended. Failed or silent attempts are repeated up to three in all, while an
 * abort or a body over its limit ends the fetch without another attempt. One origin answers by
 * target; the other plays scripted replies, for control over pieces and timing.
 */
#include "core/downloads/FileFetcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "ContentOrigin.h"
#include "core/NetworkError.h"
#include "core/YVException.h"
#include "support/LogCapture.h"
#include "support/LoopbackOrigin.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using std::chrono::seconds;
using test::OriginAnswer;

struct Outcome {
    int finished = 0;
    std::vector<Error::Ptr> failures;
    // True after the first event of either kind. Tests that must rule out a second event check the
    // counts as well.
    bool ended() const { return finished + failures.size() > 0; }
};

// Connects the events before calling fetch(), so none can be missed. The handlers refer to the
// caller's Outcome, which therefore has to outlive the fetcher, and the caller keeps the returned
// pointer to read the buffer or to abort.
FileFetcher::Ptr startFetch(const std::string& url, Outcome& outcome, BodyLimit limit = BodyLimit()) {
    auto fetcher = std::make_shared<FileFetcher>(std::make_shared<utils::Url>(url), limit);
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
    // A fetcher serves one fetch only; calling it again throws even after a success.
    EXPECT_THROW(fetcher->fetch(), YVException);
}

TEST(FileFetcher, RetriesAtOnceTwiceAndKeepsOnlyTheLastAttemptsBody) {
    std::atomic<int> attempts{0};
    test::ContentOrigin origin([&](const std::string&) {
        // Attempts 1 and 2 fail and the third succeeds. The buffer must then hold "whole" alone,
        // without the "broken" bodies before it.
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
    // The 404 is retried like a server error: three requests, but only one failure event.
    EXPECT_EQ(origin.requestsFor("/gone"), 3);
}

TEST(FileFetcher, RetriesASilentAttemptAfterTheTimeoutButNotAnAbortedOne) {
    std::atomic<int> quietAttempts{0};
    test::ContentOrigin origin([&](const std::string& target) {
        // The && makes only /quiet count: its first request stays unanswered and its second gets
        // "late". Requests for /aborted are never answered.
        if (target == "/quiet" && ++quietAttempts > 1) return OriginAnswer{200, "late"};
        OriginAnswer silent;
        silent.silent = true;
        return silent;
    });
    Outcome quiet;
    Outcome aborted;
    auto quietFetcher = startFetch(origin.url("/quiet"), quiet);
    auto abortedFetcher = startFetch(origin.url("/aborted"), aborted);
    // Waiting for both requests makes sure that the abort meets an attempt already in progress and
    // not one still to be sent.
    ASSERT_TRUE(test::pumpUntil([&] { return origin.requests().size() == 2; }, seconds(10)));
    abortedFetcher->abort();
    ASSERT_TRUE(test::pumpUntil([&] { return quiet.ended(); }, seconds(FileFetcher::InactivityTimeoutSeconds + 10)));
    EXPECT_EQ(quiet.finished, 1);
    EXPECT_EQ(text(quietFetcher->getBuffer()), "late");
    // Both attempts fell silent at about the same time, so a retry of the aborted one would be due
    // by now. There must be neither a second request nor an event.
    test::pumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(origin.requestsFor("/aborted"), 1);
    EXPECT_FALSE(aborted.ended());
}

// A body larger than its holder may have is refused as soon as that is known, without a retry, and
// without waiting for the origin to end it.
TEST(FileFetcher, RefusesABodyOverItsLimitAtOnceWithoutARetry) {
    BodyLimit limit;
    limit.bytes = 1000;
    // The failure carries this code in place of the network error's 205; it is not an HTTP status,
    // as the replies below all say 200.
    limit.errorCode = 302;
    limit.holder = "a manifest";
    const std::string endless(64 * 1024, 'e');
    const struct {
        const char* name;
        test::OriginReply reply;
    } cases[] = {
        {"announced by its Content-Length",
         test::OriginReply().send("HTTP/1.0 200 OK\r\nContent-Length: 1001\r\n\r\n").stayOpen()},
        {"announced, and whole in the same write",
         test::OriginReply().send("HTTP/1.0 200 OK\r\nContent-Length: 1001\r\n\r\n" + std::string(1001, 'w'))},
        {"passing it while it arrives",
         test::OriginReply().send("HTTP/1.0 200 OK\r\n\r\n").sendInPieces(endless + endless, 8192).stayOpen()},
    };
    // The limit is 1000 bytes. The first reply announces 1001 and sends no body, so the head alone
    // must be enough to refuse it. The second delivers everything at once and must be refused all
    // the same. The third gives no length, and its first piece of 8192 bytes already passes the
    // limit.
    for (const auto& c : cases) {
        test::LoopbackOrigin origin;
        origin.serve("/big", c.reply);
        Outcome outcome;
        const auto start = std::chrono::steady_clock::now();
        auto fetcher = startFetch(origin.url("/big"), outcome, limit);
        ASSERT_TRUE(test::pumpUntil([&] { return outcome.ended(); }, seconds(10))) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5)) << c.name;
        test::pumpFor(std::chrono::milliseconds(100));
        EXPECT_EQ(outcome.finished, 0) << c.name;
        ASSERT_EQ(outcome.failures.size(), 1u) << c.name;
        EXPECT_EQ(outcome.failures[0]->getErrorCode(), 302) << c.name;
        EXPECT_EQ(outcome.failures[0]->getErrorDescription(),
                  "The body of " + origin.url("/big") + " is larger than the 1000 bytes that a manifest may have")
            << c.name;
        // Bytes that came before the refusal are not left in the buffer.
        EXPECT_TRUE(fetcher->getBuffer()->empty()) << c.name;
        EXPECT_EQ(origin.requests().size(), 1u) << c.name;
        // Two of the replies keep their connection open, so it is the fetcher that has to close
        // it.
        EXPECT_TRUE(
            origin.waitUntil([](const test::LoopbackOrigin& o) { return o.openConnections() == 0; }, seconds(5)))
            << c.name;
    }
}

// The limit itself is still allowed: 300000 bytes pass a limit of 300000, with the length known
// beforehand or only when the connection closes.
TEST(FileFetcher, TakesABodyOfExactlyItsLimitWithOrWithoutALength) {
    BodyLimit limit;
    limit.bytes = 300000;
    std::string body(limit.bytes, '\0');
    // The values depend on the position, so lost or swapped pieces change the body. They include
    // zero bytes, which must not end it early.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 + i / 977);
    for (const bool withLength : {true, false}) {
        test::LoopbackOrigin origin;
        const std::string head =
            withLength ? "HTTP/1.0 200 OK\r\nContent-Length: 300000\r\n\r\n" : "HTTP/1.0 200 OK\r\n\r\n";
        origin.serve("/whole", test::OriginReply().send(head).sendInPieces(body, 5000));
        Outcome outcome;
        auto fetcher = startFetch(origin.url("/whole"), outcome, limit);
        ASSERT_TRUE(test::pumpUntil([&] { return outcome.ended(); }, seconds(10))) << withLength;
        EXPECT_EQ(outcome.finished, 1) << withLength;
        EXPECT_TRUE(text(fetcher->getBuffer()) == body) << withLength;
    }
}

// The whole head must come within one inactivity period: a head that trickles in a byte at a time
// is given up after it, however often a byte comes, and the attempt is made again.
TEST(FileFetcher, GivesUpAHeadThatTricklesPastTheInactivityLimit) {
    // Replies are queued here, one for each attempt: the first trickles and the second answers at
    // once.
    test::LoopbackOrigin origin;
    // The header line and the blank line after it take 87 bytes, about 43 seconds at one byte
    // every 500 ms. This has to stay well above InactivityTimeoutSeconds, or the slow head would
    // be completed before the fetcher gives it up.
    origin.enqueue(test::OriginReply()
                       .send("HTTP/1.0 200 OK\r\n")
                       .sendInPieces(std::string(80, 'X') + ": y\r\n\r\nslow", 1, std::chrono::milliseconds(500)));
    origin.enqueue(test::OriginReply::ok("quick"));
    test::LogCapture log;
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    auto fetcher = startFetch(origin.url("/trickle"), outcome);
    ASSERT_TRUE(test::pumpUntil([&] { return outcome.ended(); }, seconds(FileFetcher::InactivityTimeoutSeconds + 30)));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(text(fetcher->getBuffer()), "quick");
    EXPECT_EQ(origin.requests().size(), 2u);
    EXPECT_EQ(log.count("2 retry remaining"), 1u);
    // The lower bound shows that the attempt got its full period, the upper one that arriving
    // bytes did not start the period again.
    EXPECT_GE(elapsed, seconds(FileFetcher::InactivityTimeoutSeconds));
    EXPECT_LT(elapsed, seconds(FileFetcher::InactivityTimeoutSeconds + 10));
}

}  // namespace
}  // namespace yv::core::downloads
