/*
 * Runs Connection against a loopback server and observes it through its data, completion and error
 * events. The network side works in the background, but events reach the subscribers only while
 * the test pumps the main queue, so a test can hold delivery back simply by not pumping. The usual
 * course is to queue a reply at the origin, open the connection, pump until the recorder has seen
 * an end, then close. Other tests close early, never close, or leave the process with reads
 * pending.
 */
#include "core/network/Connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Core.h"
#include "core/network/TrustStore.h"
#include "support/LogCapture.h"
#include "support/LoopbackOrigin.h"
#include "support/MainQueuePump.h"
#include "support/TestCertificates.h"

using yv::core::network::Connection;
using yv::core::network::TrustStore;
using yv::test::LoopbackOrigin;
using yv::test::OriginReply;
using yv::test::pumpFor;
using yv::test::pumpUntil;
using namespace std::chrono_literals;

namespace {

// Completions are counted and errors collected, rather than kept as flags, so that an end reported
// twice shows up as 2. Handlers fill it without a lock, which relies on events being delivered by
// the pumping thread.
struct Recorder {
    std::string bytes;
    int completions = 0;
    std::vector<std::error_code> errors;

    bool ended() const { return completions > 0 || !errors.empty(); }
};

// Subscribes and fills the request buffer before connect(), so no event can be missed and the
// request is ready to send. The handlers hold a reference to the recorder, which must therefore
// outlive every delivery; the caller owns the connection and has to close it.
std::shared_ptr<Connection> open(const LoopbackOrigin& origin, Recorder& recorder, bool secure = false) {
    auto connection = std::make_shared<Connection>("127.0.0.1", secure, std::to_string(origin.port()));
    std::ostream(&connection->getRequestBuffer()) << "GET / HTTP/1.0\r\n\r\n";
    connection->connectionDataEvent += [&](Connection*, std::shared_ptr<Connection::Piece> piece, unsigned int n) {
        // Only the first n bytes of the piece are taken, the count that the event passes along
        // with it.
        recorder.bytes.append(piece->data(), n);
    };
    connection->connectionCompletedEvent += [&](Connection*) { ++recorder.completions; };
    connection->connectionErrorEvent += [&](Connection*, std::error_code error) { recorder.errors.push_back(error); };
    connection->connect();
    return connection;
}

// The kernel gives the resident size in kB, so a line with 2048 kB yields 2097152 bytes. Six
// characters are skipped for the label, and atoll passes over the blanks and stops at the unit.
// Without the file or the line the result is 0, and any growth computed from it is 0 as well.
long long residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}

// Pumps until every connection that was let go has been destroyed on the main queue.
bool allReleased(const std::vector<std::weak_ptr<Connection>>& connections) {
    // Weak pointers are needed here, since a shared one in the list would itself keep its
    // connection alive. The result is false if one still exists after the 10 seconds.
    return pumpUntil(
        [&] {
            for (const auto& connection : connections) {
                if (!connection.expired()) return false;
            }
            return true;
        },
        10s);
}

}  // namespace

// Pieces wait on the main queue until the application pumps it; while it does not, the connection
// stops reading a little ahead instead of holding all that a fast origin sends.
TEST(Connection, ReadsNoFurtherAheadOfTheMainQueueThanItsBound) {
    // 96 MiB is twice the 48 MiB allowed below, so a connection that read everything ahead would
    // clearly cross the limit.
    const size_t size = 96u << 20;
    std::string reply = "HTTP/1.0 200 OK\r\n\r\n";
    reply.reserve(size);
    for (int i = 0; reply.size() < size; ++i) reply += std::to_string(i) + ",";
    LoopbackOrigin origin;
    origin.enqueue(OriginReply().send(reply));
    yv::test::drainMainQueue();
    // Measured after the reply has been built and queued, so that memory is not counted as growth,
    // and after earlier messages have been drained.
    const long long before = residentBytes();
    Recorder recorder;
    auto connection = open(origin, recorder);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    long long grown = 0;
    // Nothing pumps in this loop, so pieces that were read stay queued. It gives the connection up
    // to two seconds to read ahead and leaves early once the growth reaches the limit.
    while (std::chrono::steady_clock::now() < deadline && grown < (48ll << 20)) {
        std::this_thread::sleep_for(10ms);
        grown = residentBytes() - before;
    }
    EXPECT_LT(grown, 48ll << 20) << "read ahead of the main queue";
    // Pumping now has to set the paused reading going again; otherwise the rest of the reply never
    // arrives and this times out.
    ASSERT_TRUE(pumpUntil([&] { return recorder.ended(); }, 30s));
    EXPECT_EQ(recorder.bytes.size(), reply.size());
    EXPECT_TRUE(recorder.bytes == reply);
    EXPECT_EQ(recorder.completions, 1);
    connection->close();
}

TEST(Connection, PassesOnEveryByteInReadingOrderThenCompletesOnce) {
    LoopbackOrigin origin;
    std::string reply = "HTTP/1.0 200 OK\r\n\r\n";
    // The running numbers 0,1,2,... make each stretch of the text different, so a lost, repeated
    // or swapped piece changes the result, which a single repeated letter would not show.
    for (int i = 0; reply.size() < 100000; ++i) reply += std::to_string(i) + ",";
    origin.enqueue(OriginReply().sendInPieces(reply, 5000));
    Recorder recorder;
    auto connection = open(origin, recorder);

    ASSERT_TRUE(pumpUntil([&] { return recorder.ended(); }, 10s));
    // Pumps on after the end, so that a second completion or a late error would still be recorded.
    pumpFor(20ms);
    EXPECT_TRUE(recorder.bytes == reply);
    EXPECT_EQ(recorder.completions, 1);
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_TRUE(connection->isFinished());
    connection->close();
}

TEST(Connection, ReportsARefusalOnceAndIsFinished) {
    int unusedPort;
    {
        // The origin lives just long enough to yield a port number. It is gone at the end of this
        // block, before connect(), so nothing listens on that port.
        LoopbackOrigin gone;
        unusedPort = gone.port();
    }
    Recorder recorder;
    auto connection = std::make_shared<Connection>("127.0.0.1", false, std::to_string(unusedPort));
    connection->connectionErrorEvent += [&](Connection*, std::error_code error) { recorder.errors.push_back(error); };
    connection->connect();
    ASSERT_TRUE(pumpUntil([&] { return recorder.ended(); }, 10s));
    pumpFor(20ms);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0], std::error_code(asio::error::connection_refused));
    EXPECT_TRUE(connection->isFinished());
    connection->close();
}

TEST(Connection, CloseReleasesTheSocketAndSilencesTheSubscribers) {
    LoopbackOrigin origin;
    // stayOpen() keeps the origin from ending the exchange: after the first bytes the connection
    // is still waiting for more when it is closed.
    origin.enqueue(OriginReply().send("HTTP/1.0 200 OK\r\n\r\nfirst").stayOpen());
    Recorder recorder;
    auto connection = open(origin, recorder);
    ASSERT_TRUE(pumpUntil([&] { return !recorder.bytes.empty(); }, 10s));

    yv::test::LogCapture log;
    connection->close();
    // Closing again is allowed and has no effect but the log entry, which must appear once: from
    // the second call, not the first.
    connection->close();
    EXPECT_EQ(log.count("Connection is already closed, bailing out!"), 1u);
    // Taken before the reset, because afterwards nothing else in the test refers to the
    // connection.
    std::weak_ptr<Connection> watched = connection;
    connection.reset();
    EXPECT_TRUE(origin.waitUntil([](const LoopbackOrigin& o) { return o.openConnections() == 0; }, 10s));
    EXPECT_TRUE(allReleased({watched}));
    EXPECT_EQ(recorder.completions, 0);
    EXPECT_TRUE(recorder.errors.empty());
}

// connect() is never called; merely lacking a close() is enough for the message. The pointer dies
// inside the braces, before the log is counted.
TEST(Connection, DestroyedWhileOpenLogsInsteadOfThrowing) {
    yv::test::LogCapture log;
    EXPECT_NO_THROW({ auto connection = std::make_shared<Connection>("127.0.0.1", false); });
    EXPECT_EQ(log.count("Connection should be property disposed before destruction!!!"), 1u);
}

// Closes plain and TLS connections at random moments of their exchange: before the lookup ends,
// while connecting, in the handshake, mid-read, between the socket steps of a TLS read and after the
// end. Run under the sanitizers.
TEST(Connection, ClosingAtRandomMomentsIsClean) {
    yv::test::TestCertificateAuthority authority("random close authority");
    TrustStore::addCertificates(authority.writeCertificateFile());
    LoopbackOrigin plain;
    LoopbackOrigin secure(authority.issue("IP:127.0.0.1"));
    const std::string body(200000, 'r');

    // The fixed seed repeats the same choices of reply and delay in each run; the thread timing
    // still varies.
    std::mt19937 random(20261229);
    std::vector<std::weak_ptr<Connection>> released;
    // Sized once and never grown: the handlers keep references to the elements, and a reallocation
    // would leave them dangling. Odd indexes use TLS, so 60 of the 120 rounds do.
    std::vector<Recorder> recorders(120);
    for (size_t i = 0; i < recorders.size(); ++i) {
        const bool tls = i % 2 == 1;
        LoopbackOrigin& origin = tls ? secure : plain;
        switch (random() % 4) {
            case 0:
                origin.enqueue(OriginReply::ok(body));
                break;
            case 1:
                origin.enqueue(OriginReply().sendInPieces("HTTP/1.0 200 OK\r\n\r\n" + body.substr(0, 3000), 100));
                break;
            case 2:
                origin.enqueue(OriginReply::silence());
                break;
            default:
                // Keeps a TLS read busy between the socket reads that make it up: a close must reach
                // the socket also there.
                origin.enqueue(OriginReply().sendSessionTicketsWithoutEnd());
                break;
        }
        auto connection = open(origin, recorders[i], tls);
        // A TLS exchange takes longer to reach its reads: its moments spread over a longer time.
        const auto wait = std::chrono::microseconds(random() % (tls ? 40000 : 8000));
        // Pumps during the wait, up to just under 8 ms for plain and 40 ms for TLS, so that events
        // are also delivered before the close.
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) yv::Core::getInstance()->processMessages();
        // Nothing is pumped between this snapshot and close(), so any difference found after the
        // later pumping comes from an event delivered after the close.
        const size_t bytesBefore = recorders[i].bytes.size();
        const bool endedBefore = recorders[i].ended();
        connection->close();
        // Stored as a weak pointer, and before the reset, which empties the variable.
        released.push_back(connection);
        connection.reset();
        pumpFor(1ms);
        EXPECT_EQ(recorders[i].bytes.size(), bytesBefore);
        EXPECT_EQ(recorders[i].ended(), endedBefore);
    }
    EXPECT_TRUE(allReleased(released));
    EXPECT_TRUE(plain.waitUntil([](const LoopbackOrigin& o) { return o.openConnections() == 0; }, 10s));
    EXPECT_TRUE(secure.waitUntil([](const LoopbackOrigin& o) { return o.openConnections() == 0; }, 10s));
}

// At exit the network queue stops its workers and, like the main queue, is never destroyed: the steps
// still in flight, and the connections they hold, are left as they are, one of them never closed
// by its owner. The peer is a bare socket that takes the requests and never answers, so that
// nothing but the exit ends the reads.
TEST(ConnectionDeathTest, ConnectionsLeftAtExitEndQuietly) {
    // In this style the child process starts the test binary afresh and runs just this test,
    // instead of going on from a fork of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child. The test passes if it exits with 0, and the empty pattern
    // accepts whatever it prints.
    EXPECT_EXIT(
        {
            const int listener = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            bind(listener, reinterpret_cast<sockaddr*>(&address), length);
            listen(listener, 8);
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
            const std::string port = std::to_string(ntohs(address.sin_port));

            std::shared_ptr<Connection> connections[2];
            for (auto& connection : connections) {
                connection = std::make_shared<Connection>("127.0.0.1", false, port);
                std::ostream(&connection->getRequestBuffer()) << "GET / HTTP/1.0\r\n\r\n";
                connection->connect();
                // accept() blocks this thread, so connecting must make progress without the main
                // queue, which is never pumped here.
                const int peer = accept(listener, nullptr, nullptr);
                std::string request;
                char buffer[256];
                ssize_t count;
                // Reading up to the blank line proves that the whole request was sent, so at exit
                // each connection has nothing left but to wait for a reply. A closed or failed
                // socket ends the loop too.
                while (request.find("\r\n\r\n") == std::string::npos &&
                       (count = recv(peer, buffer, sizeof(buffer), 0)) > 0) {
                    request.append(buffer, static_cast<size_t>(count));
                }
            }
            connections[0].reset();
            connections[1]->close();
            connections[1].reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
