#include "core/network/localserver/SocketReader.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LocalClient.h"
#include "core/network/localserver/LocalHttpServer.h"
#include "core/utils/ByteSource.h"

using yv::core::network::HttpHeaderRange;
using yv::core::network::IOProvider;
using yv::core::network::LocalHttpServer;
using Player = yv::test::LocalClient;
using yv::test::getRequest;
using namespace std::chrono_literals;

namespace {

class BodyProvider : public IOProvider {
public:
    explicit BodyProvider(size_t size) : body(std::make_shared<std::vector<char>>(size, 'p')) {}

    std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange) override {
        if (uri == "/throw") throw std::runtime_error("cannot read the stored bytes");
        if (uri == "/small") return small;
        return body;
    }

    std::shared_ptr<std::vector<char>> body;
    std::shared_ptr<std::vector<char>> small = std::make_shared<std::vector<char>>(100, 's');
};

std::set<long> threadIds() {
    std::set<long> ids;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return ids;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') ids.insert(std::stol(entry->d_name));
    }
    closedir(tasks);
    return ids;
}

// Starts the server; thread becomes the id of the thread that the start added, or 0 when it cannot be told apart.
bool startAndFindThread(LocalHttpServer& server, long& thread) {
    const std::set<long> before = threadIds();
    const bool started = server.start();
    thread = 0;
    for (long id : threadIds()) {
        if (!before.count(id)) thread = id;
    }
    return started;
}

bool threadRuns(long thread) {
    return access(("/proc/self/task/" + std::to_string(thread)).c_str(), F_OK) == 0;
}

void ignoreSignal(int) {}

std::string getMaster(int port) {
    return getRequest(port, "/master.mpd");
}

std::string getSmall(int port) {
    return getRequest(port, "/small");
}

bool endsWithSmallBody(const std::string& reply) {
    return reply.size() > 100 && reply.substr(reply.size() - 100) == std::string(100, 's');
}

// The CPU time of the whole process, user and system.
std::chrono::microseconds processCpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// Run in a child process of its own, whose descriptor limit it lowers; the failure it finds, or "".
std::string serveWhileOutOfDescriptors() {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(8u << 20));
    if (!server->start()) return "the server did not start";
    const int port = server->getPort();
    auto kept = std::make_unique<Player>(port);
    kept->send(getSmall(port));
    if (!endsWithSmallBody(kept->readReply())) return "no first answer on the kept connection";

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    int highest = 0;
    for (int descriptor = 0; descriptor < 4096; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1) highest = descriptor;
    }
    limit.rlim_cur = static_cast<rlim_t>(highest + 40);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "the limit could not be lowered";

    // Clients whose heads have not come whole, and files that take every other descriptor; then a
    // player, whose connection waits in the server's queue with no descriptor free. The clients
    // must have been accepted before the files are opened: one still queued would be accepted in
    // the player's place, ahead of it.
    const auto openDescriptors = [&] {
        int open = 0;
        for (int descriptor = 0; descriptor < highest + 40; ++descriptor) open += fcntl(descriptor, F_GETFD) != -1;
        return open;
    };
    const int openBefore = openDescriptors();
    std::vector<std::unique_ptr<Player>> partial;
    for (int i = 0; i < 10; ++i) {
        partial.push_back(std::make_unique<Player>(port));
        if (!partial.back()->connected) return "a client with a partial head could not connect";
        partial.back()->send("GET /small HTTP/1.1\r\n");
    }
    const auto acceptDeadline = std::chrono::steady_clock::now() + 10s;
    while (openDescriptors() < openBefore + 20) {
        if (std::chrono::steady_clock::now() > acceptDeadline) {
            return "the clients with partial heads were not accepted";
        }
        std::this_thread::sleep_for(1ms);
    }
    std::vector<int> files;
    for (int file; (file = open("/dev/null", O_RDONLY)) >= 0;) files.push_back(file);
    const auto connectAtTheLimit = [&]() -> std::unique_ptr<Player> {
        while (!files.empty()) {
            close(files.back());
            files.pop_back();
            auto player = std::make_unique<Player>(port);
            if (player->descriptor >= 0) return player->connected ? std::move(player) : nullptr;
        }
        return nullptr;
    };

    // The kept connection asks nothing, so it gives way to the player, as a web server's would.
    auto player = connectAtTheLimit();
    if (!player) return "the player could not connect";
    player->send(getSmall(port));
    if (!endsWithSmallBody(player->readReply())) return "the player was not admitted at the descriptor limit";
    if (!kept->closedByServer()) return "the idle kept connection was not closed to admit the player";
    kept.reset();

    // Now no connection is idle: the player's is busy with a reply it does not read. A further
    // player waits in the queue, and the server must not spin meanwhile.
    player->send(getMaster(port));
    std::string first;
    if (!player->readSome(first)) return "the player's large reply did not start";
    auto waiting = connectAtTheLimit();
    if (!waiting) return "the waiting player could not connect";
    waiting->send(getSmall(port));
    const auto cpuBefore = processCpuTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - wallBefore < 500ms) std::this_thread::sleep_for(10ms);
    const double cpuShare = static_cast<double>((processCpuTime() - cpuBefore).count()) /
                            static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                    std::chrono::steady_clock::now() - wallBefore)
                                                    .count());
    std::fprintf(stderr, "CPU while out of descriptors: %.1f %% of a core\n", cpuShare * 100);
    if (cpuShare > 0.5) return "the server spins while out of descriptors";

    partial.clear();
    for (int file : files) close(file);
    if (!endsWithSmallBody(waiting->readReply())) return "the waiting player got no answer once descriptors were free";
    Player later(port);
    later.send(getSmall(port));
    if (!endsWithSmallBody(later.readReply())) return "a later player got no answer once descriptors were free";
    if (!server->stop()) return "the server did not stop";
    return "";
}

}  // namespace

TEST(LocalServerSockets, StartsStopsAndKeepsItsLastPort) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(10));
    EXPECT_EQ(server->getPort(), -1);
    EXPECT_FALSE(server->stop());
    ASSERT_TRUE(server->start());
    EXPECT_FALSE(server->start());
    const int port = server->getPort();
    EXPECT_GE(port, 1);
    EXPECT_LE(port, 65535);
    EXPECT_TRUE(server->stop());
    EXPECT_FALSE(server->stop());
    EXPECT_EQ(server->getPort(), port);
    EXPECT_FALSE(Player(port).connected);

    ASSERT_TRUE(server->start());
    Player player(server->getPort());
    player.send(getMaster(server->getPort()));
    EXPECT_NE(player.readReply(), "");
    EXPECT_TRUE(server->stop());
}

TEST(LocalServerSockets, AnswersEveryRequestOfAKeptConnection) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(100));
    ASSERT_TRUE(server->start());
    Player player(server->getPort());
    for (int i = 0; i < 2; ++i) {
        player.send(getMaster(server->getPort()));
        const std::string reply = player.readReply();
        EXPECT_EQ(reply.substr(reply.size() - 100), std::string(100, 'p')) << i;
    }
    server->stop();
}

TEST(LocalServerSockets, ListensOnTheLoopbackAddressOnly) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(10));
    ASSERT_TRUE(server->start());
    EXPECT_TRUE(Player(server->getPort(), "127.0.0.1").connected);
    EXPECT_FALSE(Player(server->getPort(), "127.0.0.2").connected);
    server->stop();
}

TEST(LocalServerSockets, StopReturnsWhenAPlayerHasStoppedReading) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(32 * 1024 * 1024));
    ASSERT_TRUE(server->start());
    Player stalled(server->getPort());
    stalled.setReceiveBuffer(4096);
    stalled.send(getMaster(server->getPort()));
    std::string first;
    ASSERT_TRUE(stalled.readSome(first));

    auto stopped = std::async(std::launch::async, [&] { return server->stop(); });
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(stopped.get());
    EXPECT_FALSE(Player(server->getPort()).connected);
}

TEST(LocalServerSockets, APlayerThatStopsReadingHoldsUpNoOther) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(32 * 1024 * 1024));
    ASSERT_TRUE(server->start());
    Player kept(server->getPort());
    kept.send(getSmall(server->getPort()));
    ASSERT_TRUE(endsWithSmallBody(kept.readReply()));

    Player stalled(server->getPort());
    stalled.setReceiveBuffer(4096);
    stalled.send(getMaster(server->getPort()));
    std::string first;
    ASSERT_TRUE(stalled.readSome(first));

    Player other(server->getPort());
    other.send(getSmall(server->getPort()));
    EXPECT_TRUE(endsWithSmallBody(other.readReply())) << "a new player";
    kept.send(getSmall(server->getPort()));
    EXPECT_TRUE(endsWithSmallBody(kept.readReply())) << "a kept connection";
    EXPECT_TRUE(server->stop());
}

TEST(LocalServerSockets, StopReturnsWhileAPlayerReadsSlowlyButSteadily) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(32 * 1024 * 1024));
    ASSERT_TRUE(server->start());
    Player slow(server->getPort());
    slow.setReceiveBuffer(4096);
    slow.send(getMaster(server->getPort()));
    std::atomic<bool> reading{true};
    std::atomic<size_t> received{0};
    std::thread reader([&] {
        std::string bytes;
        while (reading && slow.readSome(bytes)) {
            received += bytes.size();
            bytes.clear();
            std::this_thread::sleep_for(5ms);
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (received == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);

    auto stopped = std::async(std::launch::async, [&] { return server->stop(); });
    const bool returned = stopped.wait_for(10s) == std::future_status::ready;
    reading = false;
    if (!returned) shutdown(slow.descriptor, SHUT_RDWR);
    reader.join();
    ASSERT_TRUE(returned) << "stop() waits for the slow reader";
    EXPECT_TRUE(stopped.get());
}

// The process runs out of descriptors: a kept connection that asks nothing gives way to a new
// player; with none such, the server waits without spinning and answers once descriptors are free.
TEST(LocalServerSocketsDeathTest, AdmitsAPlayerAtTheDescriptorLimitByClosingAnIdleConnection) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = serveWhileOutOfDescriptors();
            if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LocalServerSockets, StopLetsAReplyThatIsBeingReadFinish) {
    const size_t size = 2 * 1024 * 1024;
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(size));
    ASSERT_TRUE(server->start());
    Player player(server->getPort());
    player.send(getMaster(server->getPort()));
    std::string reply;
    ASSERT_TRUE(player.readSome(reply));

    auto stopped = std::async(std::launch::async, [&] { return server->stop(); });
    while (reply.size() < size && player.readSome(reply)) {}
    EXPECT_GE(reply.size(), size);
    EXPECT_EQ(reply.substr(reply.size() - 10), std::string(10, 'p'));
    EXPECT_TRUE(stopped.get());
}

// A signal that interrupts the server thread's select(), recv() or send() must neither end the
// server nor cut a reply. The handler is installed without SA_RESTART, so the calls do fail with EINTR.
TEST(LocalServerSockets, CarriesOnThroughInterruptedCalls) {
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    const size_t size = 4 * 1024 * 1024;
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(size));
    long serverThread;
    ASSERT_TRUE(startAndFindThread(*server, serverThread));
    if (serverThread == 0) GTEST_SKIP() << "the server thread cannot be told apart here";

    std::atomic<bool> interrupting{true};
    std::atomic<int> signalsSent{0};
    std::thread interrupter([&] {
        while (interrupting) {
            syscall(SYS_tgkill, getpid(), serverThread, SIGUSR1);
            ++signalsSent;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Interrupt the idle wait a good number of times before the first request arrives.
    while (signalsSent < 50) std::this_thread::yield();
    for (int i = 0; i < 2; ++i) {
        Player player(server->getPort());
        player.send(getMaster(server->getPort()));
        const std::string reply = player.readReply();
        EXPECT_GE(reply.size(), size) << i;
    }
    interrupting = false;
    interrupter.join();
    EXPECT_TRUE(server->stop());
    sigaction(SIGUSR1, &previous, nullptr);
}

// Released while no descriptor is free, a running server cannot wake its thread at once. The
// provider that the thread calls must still outlive it.
TEST(LocalServerSockets, ReleasesTheProviderOnlyOnceItsThreadHasEnded) {
    class WatchedProvider : public BodyProvider {
    public:
        WatchedProvider(long& thread, std::atomic<int>& released)
            : BodyProvider(1), thread(thread), released(released) {}
        ~WatchedProvider() override { released = threadRuns(thread) ? 1 : 2; }
        long& thread;
        std::atomic<int>& released;
    };
    long serverThread = 0;
    std::atomic<int> released{0};
    {
        // The same objects once released while descriptors are plenty: a sanitizer's type checks
        // need descriptors the first time they meet a type, and later remember it.
        auto warmUp = LocalHttpServer::create(std::make_shared<WatchedProvider>(serverThread, released));
        ASSERT_TRUE(startAndFindThread(*warmUp, serverThread));
    }
    released = 0;
    auto server = LocalHttpServer::create(std::make_shared<WatchedProvider>(serverThread, released));
    ASSERT_TRUE(startAndFindThread(*server, serverThread));
    if (serverThread == 0) GTEST_SKIP() << "the server thread cannot be told apart here";

    // Frees the descriptors once the provider is gone, or after a while if it is rightly kept. It
    // starts before they run out: making a thread may need one.
    std::vector<int> filler;
    std::atomic<bool> filled{false};
    std::thread freeing([&] {
        while (!filled) std::this_thread::yield();
        const auto deadline = std::chrono::steady_clock::now() + 300ms;
        while (released == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        for (int descriptor : filler) close(descriptor);
    });
    rlimit previous{};
    getrlimit(RLIMIT_NOFILE, &previous);
    rlimit lowered = previous;
    if (lowered.rlim_cur > 1024) lowered.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int descriptor; (descriptor = open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(descriptor);
    filled = true;
    server.reset();
    freeing.join();
    setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(released, 2) << "the provider was released while the server thread still ran";
}

namespace {

// Run in a child process of its own, whose descriptor limit it raises; the failure it finds, or "".
std::string serveAmongIdleAndTricklingConnections(size_t otherDescriptors, size_t idle, size_t trickling) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "the limit could not be raised";
    std::vector<int> files;
    for (size_t i = 0; i < otherDescriptors; ++i) files.push_back(open("/dev/null", O_RDONLY));
    if (files.back() < 1024) return "the other descriptors did not fill the first 1,024";

    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(1000));
    if (!server->start()) return "the server did not start";
    const int port = server->getPort();
    std::vector<std::unique_ptr<Player>> idlers;
    for (size_t i = 0; i < idle; ++i) {
        idlers.push_back(std::make_unique<Player>(port));
        if (!idlers.back()->connected) return "an idle connection could not be made";
    }
    std::vector<std::unique_ptr<Player>> tricklers;
    for (size_t i = 0; i < trickling; ++i) tricklers.push_back(std::make_unique<Player>(port));
    std::atomic<bool> trickle{true};
    std::thread feeder([&] {
        const std::string head = getSmall(port);
        for (size_t at = 0; trickle && at < head.size(); ++at) {
            for (auto& trickler : tricklers) trickler->send(head.substr(at, 1));
            std::this_thread::sleep_for(50ms);
        }
    });

    std::string failure;
    Player kept(port);
    for (int i = 0; i < 20 && failure.empty(); ++i) {
        Player player(port);
        player.send(getSmall(port));
        if (!endsWithSmallBody(player.readReply())) failure = "a new connection got no answer";
        kept.send(getSmall(port));
        if (!endsWithSmallBody(kept.readReply())) failure = "a kept connection got no answer";
    }
    trickle = false;
    feeder.join();
    // The idle connections must still be open, not reset: each gets its answer now.
    for (size_t i = 0; i < idle && failure.empty(); i += idle / 10) {
        idlers[i]->send(getSmall(port));
        if (!endsWithSmallBody(idlers[i]->readReply())) failure = "an idle connection was not kept";
    }
    if (!server->stop()) return "the server did not stop";
    return failure;
}

// Bytes that differ from place to place, so that a wrong piece shows: byte i is 'a' + i % 23.
char patternByte(size_t at) {
    return static_cast<char>('a' + at % 23);
}

// A body that is computed as it is read, as a store reads its value where it lies; it counts how far
// it has been read.
class PatternSource : public yv::core::utils::ByteSource {
public:
    PatternSource(size_t size, std::atomic<size_t>& furthest) : length(size), furthest(furthest) {}

    size_t size() const override { return length; }
    size_t read(size_t offset, char* out, size_t wanted) override {
        const size_t count = offset >= length ? 0 : std::min(wanted, length - offset);
        for (size_t i = 0; i < count; ++i) out[i] = patternByte(offset + i);
        size_t seen = furthest;
        while (offset + count > seen && !furthest.compare_exchange_weak(seen, offset + count)) {}
        return count;
    }

private:
    size_t length;
    std::atomic<size_t>& furthest;
};

// "/small" is 100 bytes in memory; "/big/N" a large body of its own for each N.
class StreamingProvider : public IOProvider {
public:
    StreamingProvider(size_t size, size_t bodies) : size(size), furthest(bodies) {}

    std::shared_ptr<std::vector<char>> getData(std::string, HttpHeaderRange) override { return nullptr; }
    yv::core::utils::ByteSource::Ptr openData(const std::string& uri, HttpHeaderRange) override {
        if (uri == "/small") return std::make_shared<yv::core::utils::MemoryByteSource>(small);
        return std::make_shared<PatternSource>(size, furthest.at(std::stoul(uri.substr(5))));
    }

    size_t size;
    std::vector<std::atomic<size_t>> furthest;
    std::shared_ptr<std::vector<char>> small = std::make_shared<std::vector<char>>(100, 's');
};

}  // namespace

TEST(LocalServerSocketsDeathTest, ServesAPlayerAmongThousandsOfIdleConnectionsPastDescriptor1024) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 8000) GTEST_SKIP() << "needs 8,000 descriptors";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = serveAmongIdleAndTricklingConnections(1100, 2000, 100);
            if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Every kept reply announces "Keep-Alive: timeout=5": a connection on which nothing more comes, or
// whose head stops coming, is closed then, and not long before.
TEST(LocalServerSockets, ClosesAConnectionThatStaysIdleForTheAnnouncedTimeOut) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(10));
    ASSERT_TRUE(server->start());
    const int port = server->getPort();
    Player silent(port);
    Player answered(port);
    answered.send(getSmall(port));
    ASSERT_TRUE(endsWithSmallBody(answered.readReply()));
    Player partial(port);
    partial.send("GET /small HTTP/1.1\r\nHost");
    const auto start = std::chrono::steady_clock::now();
    for (Player* player : {&silent, &answered, &partial}) {
        EXPECT_EQ(player->readUntilClosed(), "");
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, 4s);
        EXPECT_LT(waited, 9s) << "the connection was not closed";
    }
    server->stop();
}

// Clients that ask for large items and stop reading have their bodies read no further than their
// sockets take and one piece more; a player beside them is answered at once, and none of them is
// cut: each reads its whole body, byte for byte, once it reads again.
TEST(LocalServerSockets, ReadsABodyOnlyAsFarAsItsSocketTakesIt) {
    const size_t size = 8u << 20;
    const size_t clients = 40;
    auto provider = std::make_shared<StreamingProvider>(size, clients);
    auto server = LocalHttpServer::create(provider);
    ASSERT_TRUE(server->start());
    const int port = server->getPort();
    std::vector<std::unique_ptr<Player>> stalled;
    for (size_t i = 0; i < clients; ++i) {
        stalled.push_back(std::make_unique<Player>(port));
        stalled.back()->send(getRequest(port, "/big/" + std::to_string(i)));
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const auto allStarted = [&] {
        for (const auto& read : provider->furthest) {
            if (read == 0) return false;
        }
        return true;
    };
    while (!allStarted() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(allStarted());
    Player player(port);
    player.send(getSmall(port));
    EXPECT_TRUE(endsWithSmallBody(player.readReply())) << "the player beside them";

    // What a socket takes of a client that does not read: the send buffer that the server asks
    // for, which the system may double, and the client's receive buffer, which grows only as it reads.
    const size_t socketTakes = 2u << 20;
    for (size_t i = 0; i < clients; ++i) {
        EXPECT_LE(provider->furthest[i], socketTakes + yv::core::network::SocketReader::kPieceSize) << i;
    }
    for (size_t i = 0; i < clients; i += 13) {
        const std::string reply = stalled[i]->readReply();
        ASSERT_GE(reply.size(), size) << i;
        const std::string body = reply.substr(reply.size() - size);
        size_t wrong = 0;
        while (wrong < size && body[wrong] == patternByte(wrong)) ++wrong;
        EXPECT_EQ(wrong, size) << "the body of client " << i << " differs from byte " << wrong;
    }
    server->stop();
}

namespace {

// The server's connections that its clients have closed and it has not: TCP's CLOSE-WAIT, state 08
// of the system's table, on the server's port.
int connectionsLeftByTheirClients(int port) {
    std::FILE* table = std::fopen("/proc/net/tcp", "r");
    if (!table) return -1;
    char line[512];
    int count = 0;
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::fgets(line, sizeof line, table)) {
        char local[64] = {};
        char remote[64] = {};
        unsigned state = 0;
        if (std::sscanf(line, " %*d: %63s %63s %x", local, remote, &state) != 3) continue;
        if (state == 0x08 && std::string(local).find(wanted) != std::string::npos) ++count;
    }
    std::fclose(table);
    return count;
}

}  // namespace

// Clients that leave: with a reply under way and requests waiting behind it, halfway through a
// head, or between requests. Each connection is closed at once, not when a time-out comes.
TEST(LocalServerSockets, ClosesAConnectionOnceItsClientHasClosed) {
    if (connectionsLeftByTheirClients(1) < 0) GTEST_SKIP() << "no table of TCP connections here";
    auto provider = std::make_shared<StreamingProvider>(32u << 20, 200);
    auto server = LocalHttpServer::create(provider);
    ASSERT_TRUE(server->start());
    const int port = server->getPort();
    std::vector<std::unique_ptr<Player>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(std::make_unique<Player>(port));
        Player& client = *clients.back();
        if (i % 4 == 0) {
            client.send(getRequest(port, "/big/" + std::to_string(i)) + getSmall(port) + getSmall(port));
        } else if (i % 4 == 1) {
            client.send(getRequest(port, "/big/" + std::to_string(i)));
        } else if (i % 4 == 2) {
            client.send("GET /small HTTP/1.1\r\nHost: 127.0.0.1");
        } else {
            client.send(getSmall(port));
            ASSERT_TRUE(endsWithSmallBody(client.readReply()));
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (provider->furthest[196] == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Half of them close only their sending side: the server must still close its own.
    for (size_t i = 0; i < clients.size(); ++i) {
        if (i % 2 == 0) {
            clients[i].reset();
        } else {
            ::shutdown(clients[i]->descriptor, SHUT_WR);
        }
    }
    const auto started = std::chrono::steady_clock::now();
    while (connectionsLeftByTheirClients(port) > 0 && std::chrono::steady_clock::now() - started < 3s) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(connectionsLeftByTheirClients(port), 0) << "connections left open after their clients closed";
    Player player(port);
    player.send(getSmall(port));
    EXPECT_TRUE(endsWithSmallBody(player.readReply()));
    server->stop();
}
