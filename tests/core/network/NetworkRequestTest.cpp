/*
 * Fetches from a loopback origin that plays prepared replies, and checks what the caller gets: a
 * finished flag, the body, or an error with its code and HTTP status. In these tables 205 goes
 * with a readable status that is no success, and 203 with a reply that is broken, cut short or
 * wrongly framed and with a failed transport. The last two tests build a NetworkRequest
 * themselves, because they need control over when it is released or aborted relative to the
 * delivery of its events.
 */
#include "core/network/NetworkRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "RequestFetch.h"
#include "core/NetworkError.h"
#include "support/LoopbackOrigin.h"
#include "support/MainQueuePump.h"

using yv::Error;
using yv::NetworkError;
using yv::core::network::NetworkRequest;
using yv::core::utils::Url;
using yv::test::LoopbackOrigin;
using yv::test::OriginReply;
using yv::test::pumpUntil;
using namespace std::chrono_literals;

namespace {

using yv::test::fetch;
using yv::test::Outcome;

// The origin is local, so the whole exchange has to be over when fetch returns; only the outcome
// leaves the function. The reply is queued rather than bound to a path, so the path in the URL
// does not matter.
Outcome fetchFromOriginPlaying(OriginReply reply) {
    LoopbackOrigin origin;
    origin.enqueue(std::move(reply));
    return fetch(origin.url("/item"));
}

// Without a line break find gives npos, and the whole text is returned.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find("\r\n"));
}

}  // namespace

// An empty path is asked for as /, a fragment is cut off, and a query or an escape such as %20
// goes out unchanged. The outcome of the fetch is ignored, as only the recorded request counts.
// Comparing the entire head also fixes the order of the header lines and rules out extra ones.
TEST(NetworkRequest, AsksForTheResourceThatTheUrlNames) {
    LoopbackOrigin origin;
    const std::string host = "127.0.0.1:" + std::to_string(origin.port());
    const struct {
        std::string path;
        std::string target;
    } cases[] = {
        {"/dash/manifest.mpd", "/dash/manifest.mpd"},
        {"", "/"},
        {"/seg.m4s?token=abc&n=1", "/seg.m4s?token=abc&n=1"},
        {"/seg.m4s?n=1#chapter", "/seg.m4s?n=1"},
        {"/a%20b/c.mpd", "/a%20b/c.mpd"},
    };
    for (const auto& c : cases) {
        fetch(origin.url(c.path));
        // back() on an empty list is undefined, so the test must stop here if no request arrived.
        ASSERT_FALSE(origin.requests().empty());
        EXPECT_EQ(origin.requests().back(),
                  "GET " + c.target + " HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\nConnection: close\r\n\r\n")
            << c.path;
    }
}

// Were %0D%0A decoded into the request, the line would end after /a and the rest would become a
// header line of its own.
TEST(NetworkRequest, KeepsEscapedLineBreaksAndBlanksOutOfTheRequestLine) {
    LoopbackOrigin origin;
    fetch(origin.url("/a%0D%0AX-Injected:%201%20b/c"));
    ASSERT_EQ(origin.requests().size(), 1u);
    const std::string head = origin.requests()[0];
    const std::string line = firstLine(head);
    EXPECT_EQ(line.compare(0, 6, "GET /a"), 0) << line;
    // The search starts at 4, just behind "GET ". When the first blank found there is also the
    // last in the line, it is the one before the HTTP version, and the target contains none.
    EXPECT_EQ(line.find(' ', 4), line.rfind(' ')) << line;
    EXPECT_EQ(head.find("\r\nX-Injected"), std::string::npos) << head;
}

// The body has a blank line of its own, so only the first one may end the head. Adding 3 to the
// position of that blank line makes the first piece stop after \r\n\r, leaving the final \n to the
// next read. The bare line feed reply ends its head with \n\n although its body still contains
// \r\n.
TEST(NetworkRequest, DeliversExactlyTheBodyHoweverTheReplyIsSplit) {
    const std::string body = "<MPD>\r\n\r\nbody with a blank line</MPD>";
    const std::string withHeaders =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
        body;
    const std::string withoutHeaders = "HTTP/1.0 200 OK\r\n\r\n" + body;
    const std::string bareLineFeeds = "HTTP/1.0 200 OK\nServer: x\n\n" + body;
    const struct {
        const char* name;
        OriginReply reply;
    } cases[] = {
        {"whole", OriginReply().send(withHeaders)},
        {"in pieces of 7", OriginReply().sendInPieces(withHeaders, 7)},
        {"byte by byte", OriginReply().sendByteByByte(withHeaders)},
        {"split inside the blank line", OriginReply().sendInPieces(withHeaders, withHeaders.find("\r\n\r\n") + 3)},
        {"no header lines, byte by byte", OriginReply().sendByteByByte(withoutHeaders)},
        {"bare line feeds", OriginReply().sendInPieces(bareLineFeeds, 3)},
    };
    for (const auto& c : cases) {
        const Outcome outcome = fetchFromOriginPlaying(c.reply);
        EXPECT_TRUE(outcome.finished) << c.name << ": " << (outcome.error ? outcome.error->getErrorDescription() : "");
        EXPECT_EQ(outcome.body, body) << c.name;
    }
}

TEST(NetworkRequest, DeliversALargeBodyIntact) {
    std::string body(300 * 1024, '\0');
    // The second term breaks the period of 256 that i * 7 alone would have: byte 0 is 0, but byte
    // 256 is 1792 + 1 = 1793, which is 1 as a byte. A block that is dropped or moved is therefore
    // noticed.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 251);
    const Outcome outcome = fetchFromOriginPlaying(OriginReply::ok(body));
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.body == body);
}

// A Content-Length must be a plain number, must not contradict a second one, and must be reached:
// 3 of 5 bytes fail, as do 3x and the pair 3 and 4. The header name counts in any case. An
// oversized head fails instead of being collected without end. A redirect is not followed but
// reported as a failure with status 302.
TEST(NetworkRequest, FailsOnAReplyThatIsNotAWholeSuccess) {
    const struct {
        std::string reply;
        int code;
        int httpStatus;
    } cases[] = {
        {"", 203, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nabc", 203, 0},
        {"HTTP/1.0 200 OK\r\ncontent-LENGTH: 5\r\n\r\nabc", 203, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 203, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3x\r\n\r\nabc", 203, 0},
        {"HTTP/1.0 200 OK\r\nServer: cut", 203, 0},
        {"HTTP/1.0\r\n\r\nbody", 203, 0},
        {"hello world\r\n\r\nbody", 203, 0},
        {"HTTP/1.0 2OO OK\r\n\r\n", 203, 0},
        {"HTTP/1.0 200 OK\r\nX: " + std::string(70 * 1024, 'x') + "\r\n\r\nbody", 203, 0},
        {"HTTP/1.0 302 Found\r\nLocation: http://elsewhere/\r\n\r\nmoved", 205, 302},
        {"HTTP/1.0 404 Not Found\r\n\r\nmissing", 205, 404},
        {"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n\r\nbusy", 205, 503},
    };
    for (const auto& c : cases) {
        const Outcome outcome = fetchFromOriginPlaying(OriginReply().send(c.reply));
        // Cut to 60 characters so that the row with the 70 KiB header does not flood the messages.
        const std::string shown = c.reply.substr(0, 60);
        EXPECT_FALSE(outcome.finished) << shown;
        EXPECT_EQ(outcome.code(), c.code) << shown;
        // The body is checked only for status failures, which must pass on none of the error page.
        // With 203 some bytes may have been delivered before the failure showed, such as abc out
        // of the five announced.
        if (c.code == 205) {
            EXPECT_EQ(outcome.httpStatus(), c.httpStatus) << shown;
            EXPECT_EQ(outcome.body, "") << "an error page is no body: " << shown;
        }
    }
}

TEST(NetworkRequest, FailsOnABodyNotFramedByItsLengthAndPassesNothingPastTheLength) {
    std::string body(4008, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4008\r\n\r\n";
    // These are 5 + 12 = 17 bytes, the number in the name of the first case.
    const std::string garbage = "0\r\n\r\nGARBAGE-BYTE";
    // Chunk sizes are hexadecimal: fa0 is 4000, and with the 8 of the second chunk this makes the
    // 4008 bytes of the body. The encoding is thus well formed, and the reply is refused for using
    // a transfer coding at all.
    const std::string chunked = "fa0\r\n" + body.substr(0, 4000) + "\r\n8\r\n" + body.substr(4000) + "\r\n0\r\n\r\n";
    const struct {
        const char* name;
        OriginReply reply;
    } cases[] = {
        {"17 bytes past the length, in the same write", OriginReply().send(head + body + garbage)},
        {"chunked", OriginReply().send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked)},
        {"chunked, in pieces",
         OriginReply().sendInPieces("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked, 700)},
        {"any transfer coding beside a length",
         OriginReply().send("HTTP/1.1 200 OK\r\ntransfer-encoding: gzip\r\nContent-Length: 4008\r\n\r\n" + body)},
    };
    for (const auto& c : cases) {
        const Outcome outcome = fetchFromOriginPlaying(c.reply);
        EXPECT_FALSE(outcome.finished) << c.name;
        EXPECT_EQ(outcome.code(), 203) << c.name;
        EXPECT_LE(outcome.body.size(), body.size()) << c.name;
        // Bytes may already have gone out when the failure is found, so an incomplete body is
        // accepted, but it must be an exact beginning of the real one, with no chunk size or
        // garbage in it.
        EXPECT_TRUE(outcome.body == body.substr(0, outcome.body.size())) << c.name;
    }
}

// A body that has reached its Content-Length is whole: the request finishes without waiting for
// the origin to close, and passes on nothing that comes after it.
TEST(NetworkRequest, FinishesAtItsContentLengthWhileTheOriginKeepsTheConnectionOpen) {
    // The size is repeated as text in the head below; the two must be changed together.
    const std::string body(40000, 'b');
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 40000\r\n\r\n";
    const struct {
        const char* name;
        OriginReply reply;
    } cases[] = {
        {"kept open", OriginReply().send(head + body).stayOpen()},
        {"in pieces, kept open", OriginReply().sendInPieces(head + body, 7000).stayOpen()},
        {"more bytes in a later write", OriginReply().send(head + body).pause(200ms).send("GARBAGE").stayOpen()},
        {"no body, kept open", OriginReply().send("HTTP/1.0 204 No Content\r\nContent-Length: 0\r\n\r\n").stayOpen()},
    };
    for (const auto& c : cases) {
        LoopbackOrigin origin;
        origin.enqueue(c.reply);
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = fetch(origin.url("/item"));
        EXPECT_TRUE(outcome.finished) << c.name;
        EXPECT_EQ(outcome.error, nullptr) << c.name;
        // The expected body depends on the name of the row, so renaming the last case means
        // changing this comparison as well.
        EXPECT_EQ(outcome.body, std::string(c.name) == std::string("no body, kept open") ? "" : body) << c.name;
        // The origin does not end any of these exchanges itself, so finishing in time shows that
        // the length alone was enough. The check after it requires the client to close its side
        // too.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.name;
        EXPECT_TRUE(origin.waitUntil([](const LoopbackOrigin& o) { return o.openConnections() == 0; }, 5s))
            << c.name << ": the client did not close the connection";
    }
}

TEST(NetworkRequest, DescribesAStatusFailureByItsReason) {
    const Outcome outcome = fetchFromOriginPlaying(OriginReply::status("404 Not Found"));
    // Stops the test on another result, before the error is dereferenced.
    ASSERT_EQ(outcome.code(), 205);
    // The comparison is exact: the blank after the reason is part of the description.
    EXPECT_EQ(outcome.error->getErrorDescription(), "Not Found ");
    EXPECT_EQ(std::dynamic_pointer_cast<NetworkError>(outcome.error)->getUrl().find("http://127.0.0.1:"), 0u);
}

// The first reply has no Content-Length, so an orderly close would be its normal end. A reset at
// the same place must be told apart from that and reported as a failure, even though part of the
// body has arrived.
TEST(NetworkRequest, FailsWith203WhenTheTransportFails) {
    const struct {
        const char* name;
        OriginReply reply;
    } cases[] = {
        {"reset inside the body", OriginReply().send("HTTP/1.0 200 OK\r\n\r\npartial").pause(20ms).reset()},
        {"reset before the head", OriginReply().reset()},
    };
    for (const auto& c : cases) {
        const Outcome outcome = fetchFromOriginPlaying(c.reply);
        EXPECT_EQ(outcome.code(), 203) << c.name;
    }

    int unusedPort;
    {
        // Supplies a port number on which nothing listens once this block has ended, so the fetch
        // below is refused.
        LoopbackOrigin closedAgain;
        unusedPort = closedAgain.port();
    }
    const Outcome refused = fetch("http://127.0.0.1:" + std::to_string(unusedPort) + "/x");
    ASSERT_EQ(refused.code(), 203);
    EXPECT_EQ(refused.error->getErrorDescription().find("Url: http://127.0.0.1:"), 0u);
    EXPECT_NE(refused.error->getErrorDescription().find(" error description:"), std::string::npos);
}

// Runs six combinations: three events, each with abort() and with a reset of the test's only
// pointer. In the second case the object may lose its last owner while it is still raising the
// event, and it must survive until the handler has returned.
TEST(NetworkRequest, MayBeReleasedFromInsideAnyOfItsEvents) {
    LoopbackOrigin origin;
    origin.serve("/ok", std::string(40000, 'b'));
    enum Moment { OnData, OnFinished, OnFailed };
    for (Moment moment : {OnData, OnFinished, OnFailed}) {
        for (bool release : {false, true}) {
            // Only /ok is served, so asking for /missing brings about the failed event. The
            // pointer is declared outside the handlers, which capture it by reference so that they
            // can reset it.
            auto request = std::make_shared<NetworkRequest>(
                std::make_shared<Url>(origin.url(moment == OnFailed ? "/missing" : "/ok")));
            int eventsAfter = 0;
            bool done = false;
            // done is set before the request is let go, so an event raised from within abort() or
            // the reset would already count as one too many. The handlers call this only for the
            // moment under test, so eventsAfter counts repeats of that same event.
            auto letGo = [&] {
                if (done) {
                    ++eventsAfter;
                    return;
                }
                done = true;
                if (release) {
                    request.reset();
                } else {
                    request->abort();
                }
            };
            request->requestDataEvent += [&](NetworkRequest*, std::shared_ptr<NetworkRequest::Piece>, unsigned int) {
                if (moment == OnData) letGo();
            };
            request->requestFinishedEvent += [&](NetworkRequest*) {
                if (moment == OnFinished) letGo();
            };
            request->requestFailedEvent += [&](NetworkRequest*, Error::Ptr) {
                if (moment == OnFailed) letGo();
            };
            request->execute();
            ASSERT_TRUE(pumpUntil([&] { return done; }, 10s)) << moment << release;
            // Gives events that were already queued a chance to arrive; the request has to hold
            // them back.
            yv::test::pumpFor(30ms);
            EXPECT_EQ(eventsAfter, 0) << moment << release;
        }
    }
}

// Covers the gap between the two sides: the exchange is over on the network side, but its events
// still wait on the main queue. An abort in that gap must keep them from being raised, although
// there is no transfer left to stop.
TEST(NetworkRequest, RaisesNothingWhenAbortedAfterTheEndButBeforeTheDelivery) {
    LoopbackOrigin origin;
    origin.serve("/x", "body");
    auto request = std::make_shared<NetworkRequest>(std::make_shared<Url>(origin.url("/x")));
    int events = 0;
    request->requestDataEvent +=
        [&](NetworkRequest*, std::shared_ptr<NetworkRequest::Piece>, unsigned int) { ++events; };
    request->requestFinishedEvent += [&](NetworkRequest*) { ++events; };
    request->requestFailedEvent += [&](NetworkRequest*, Error::Ptr) { ++events; };
    request->execute();

    // Sleeps instead of pumping, because pumping would deliver the very events that should still
    // be waiting. isFinished() is therefore asked from this thread while the request is worked on
    // elsewhere.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request->isFinished() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(request->isFinished());
    request->abort();
    // Only now can queued messages run, so an event that outlived the abort would be counted here.
    yv::test::pumpFor(50ms);
    EXPECT_EQ(events, 0);
}
