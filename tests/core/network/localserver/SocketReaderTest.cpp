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

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/network/localserver/LocalHttpServer.h"

using yv::core::network::HttpHeaderRange;
using yv::core::network::IOProvider;
using yv::core::network::LocalHttpServer;
using namespace std::chrono_literals;

namespace {

class BodyProvider : public IOProvider {
public:
    explicit BodyProvider(size_t size) : body(std::make_shared<std::vector<char>>(size, 'p')) {}

    std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange) override {
        if (uri == "/throw") throw std::runtime_error("cannot read the stored bytes");
        return body;
    }

    std::shared_ptr<std::vector<char>> body;
};

// A player's socket, with a receive time-out so that a test never waits for ever.
class Player {
public:
    Player(int port, const char* address = "127.0.0.1") : descriptor(socket(AF_INET, SOCK_STREAM, 0)) {
        timeval timeout{10, 0};
        setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(port));
        target.sin_addr.s_addr = inet_addr(address);
        connected = ::connect(descriptor, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
    }
    ~Player() { close(descriptor); }

    void setReceiveBuffer(int size) { setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)); }
    void send(const std::string& bytes) { ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    /// One whole reply: the head and as many body bytes as it announces; "" when the server closed first.
    std::string readReply() {
        std::string reply;
        size_t headEnd;
        while ((headEnd = reply.find("\r\n\r\n")) == std::string::npos) {
            if (!readSome(reply)) return "";
        }
        const size_t lengthAt = reply.find("Content-Length: ");
        const size_t total = headEnd + 4 + std::stoul(reply.substr(lengthAt + 16));
        while (reply.size() < total) {
            if (!readSome(reply)) return "";
        }
        return reply;
    }

    /// True when the server closed the connection before sending anything more.
    bool closedByServer() {
        std::string rest;
        return !readSome(rest) && rest.empty();
    }

    bool readSome(std::string& into) {
        char buffer[65536];
        const ssize_t count = recv(descriptor, buffer, sizeof(buffer), 0);
        if (count <= 0) return false;
        into.append(buffer, static_cast<size_t>(count));
        return true;
    }

    int descriptor;
    bool connected = false;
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

const std::string kGet = "GET /master.mpd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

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
    player.send(kGet);
    EXPECT_NE(player.readReply(), "");
    EXPECT_TRUE(server->stop());
}

TEST(LocalServerSockets, AnswersEveryRequestOfAKeptConnection) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(100));
    ASSERT_TRUE(server->start());
    Player player(server->getPort());
    for (int i = 0; i < 2; ++i) {
        player.send(kGet);
        const std::string reply = player.readReply();
        EXPECT_EQ(reply.substr(reply.size() - 100), std::string(100, 'p')) << i;
    }
    server->stop();
}

TEST(LocalServerSockets, ClosesAConnectionWhoseRequestGetsNoAnswerAndGoesOnServing) {
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(10));
    ASSERT_TRUE(server->start());
    for (const char* request : {"POST / HTTP/1.1\r\n\r\n", "GET /throw HTTP/1.1\r\n\r\n", "GET / HTTP/1.1\r\nHost"}) {
        Player player(server->getPort());
        player.send(request);
        EXPECT_TRUE(player.closedByServer()) << request;
    }
    Player after(server->getPort());
    after.send(kGet);
    EXPECT_NE(after.readReply(), "");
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
    stalled.send(kGet);
    std::string first;
    ASSERT_TRUE(stalled.readSome(first));

    auto stopped = std::async(std::launch::async, [&] { return server->stop(); });
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(stopped.get());
    EXPECT_FALSE(Player(server->getPort()).connected);
}

TEST(LocalServerSockets, StopLetsAReplyThatIsBeingReadFinish) {
    const size_t size = 2 * 1024 * 1024;
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(size));
    ASSERT_TRUE(server->start());
    Player player(server->getPort());
    player.send(kGet);
    std::string reply;
    ASSERT_TRUE(player.readSome(reply));

    auto stopped = std::async(std::launch::async, [&] { return server->stop(); });
    while (reply.size() < size && player.readSome(reply)) {}
    EXPECT_GE(reply.size(), size);
    EXPECT_EQ(reply.substr(reply.size() - 10), std::string(10, 'p'));
    EXPECT_TRUE(stopped.get());
}

// select() watches descriptors below 1,024 only: a listening socket above fails the start, and a
// player's connection above is closed at once instead of being watched in a set it does not fit.
TEST(LocalServerSockets, RefusesDescriptorsThatSelectCannotWatch) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 1100) GTEST_SKIP() << "needs more than 1,100 descriptors";
    std::vector<int> filler;
    int descriptor;
    while ((descriptor = open("/dev/null", O_RDONLY)) >= 0 && descriptor < 1024) filler.push_back(descriptor);
    if (descriptor >= 0) close(descriptor);
    auto server = LocalHttpServer::create(std::make_shared<BodyProvider>(10));
    EXPECT_FALSE(server->start());

    // One free low descriptor for the listening socket: the next player's connection lands above.
    close(filler.back());
    filler.pop_back();
    ASSERT_TRUE(server->start());
    {
        Player player(server->getPort());
        player.send(kGet);
        EXPECT_TRUE(player.closedByServer());
    }
    for (int low : filler) close(low);
    server->stop();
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
        player.send(kGet);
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
