#include "core/network/localserver/SocketReader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <thread>

#include "core/Log.h"
#include "core/network/localserver/IDataProvider.h"

namespace yv::core::network {

namespace {

constexpr int kDescriptorLimit = 1024;
static_assert(FD_SETSIZE >= kDescriptorLimit, "a descriptor set must hold every descriptor the loop serves");
constexpr int kListenBacklog = 1000;
constexpr size_t kReceiveSize = 8192;
constexpr size_t kSendPieceSize = 32;
// What one reply may send in one turn of the loop before the other connections get theirs.
constexpr size_t kSendShareOfATurn = 64 * 1024;
// How long the loop leaves the listening socket alone once no descriptor is free to accept with.
constexpr std::chrono::milliseconds kAcceptPause{100};
// How long replies under way may go on once a stop is requested.
constexpr std::chrono::milliseconds kStopGrace{500};
constexpr std::chrono::milliseconds kWakeRetryPause{10};
constexpr char kLoopbackAddress[] = "127.0.0.1";

// Holds the socket's partial frames back while a reply goes out, so that its small sends leave as
// full segments; the kernel sends what is left when the cork comes off.
void setCork(int descriptor, int value) {
#ifdef TCP_CORK
    setsockopt(descriptor, IPPROTO_TCP, TCP_CORK, &value, sizeof(value));
#else
    (void)descriptor;
    (void)value;
#endif
}

bool isOutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

timeval untilThen(std::chrono::steady_clock::time_point then) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(then - std::chrono::steady_clock::now());
    const long long micros = std::max<long long>(left.count(), 0);
    timeval limit{};
    limit.tv_sec = static_cast<decltype(limit.tv_sec)>(micros / 1000000);
    limit.tv_usec = static_cast<decltype(limit.tv_usec)>(micros % 1000000);
    return limit;
}

}  // namespace

SocketReader::SocketReader(IDataProvider* provider) : provider(provider) {
    pthread_cond_init(&condition, nullptr);
    pthread_mutex_init(&mutex, nullptr);
    FD_ZERO(&masterSet);
}

SocketReader::~SocketReader() {
    YV_LOG_DEBUG(nullptr, "Destroying instance ...");
    // stop() fails only when it cannot make its wake-up socket; the loop keeps its stop request, so
    // trying again until a descriptor is free ends it.
    while (!stop() && hasThread) std::this_thread::sleep_for(kWakeRetryPause);
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

bool SocketReader::start() {
    if (hasThread) return false;
    stopRequested = false;
    pthread_mutex_lock(&mutex);
    setupState = SetupState::Pending;
    pthread_mutex_unlock(&mutex);
    if (pthread_create(&thread, nullptr, &SocketReader::startServer, this) != 0) return false;
    hasThread = true;

    pthread_mutex_lock(&mutex);
    while (setupState == SetupState::Pending) pthread_cond_wait(&condition, &mutex);
    const bool failed = setupState == SetupState::Failed;
    pthread_mutex_unlock(&mutex);

    if (failed) {
        pthread_join(thread, nullptr);
        hasThread = false;
        return false;
    }
    return true;
}

bool SocketReader::stop() {
    if (!hasThread) return false;
    YV_LOG_DEBUG(nullptr, "Explicit stop was requested ... ");
    stopRequested = true;
    if (listening) {
        YV_LOG_DEBUG(nullptr, "Inititating Conenct Socket");
        const int wakeUp = socket(AF_INET, SOCK_STREAM, 0);
        if (wakeUp < 0) {
            YV_LOG_ERROR(nullptr, "Could not create terminiation socket");
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr(kLoopbackAddress);
        address.sin_port = htons(static_cast<uint16_t>(port.load()));
        int result;
        do {
            result = connect(wakeUp, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        } while (result < 0 && errno == EINTR);
        if (result < 0) YV_LOG_WARN(nullptr, "Could not connect to listening socket - might already be dead");
        close(wakeUp);
    }
    pthread_join(thread, nullptr);
    hasThread = false;
    return true;
}

int SocketReader::getPort() const {
    return port;
}

void* SocketReader::startServer(void* reader) {
    static_cast<SocketReader*>(reader)->startLoop();
    return nullptr;
}

void SocketReader::reportSetup(SetupState state) {
    pthread_mutex_lock(&mutex);
    setupState = state;
    if (state == SetupState::Listening) listening = true;
    pthread_cond_signal(&condition);
    pthread_mutex_unlock(&mutex);
}

bool SocketReader::startLoop() {
    YV_LOG_DEBUG(nullptr, "Starting server on thread: %d)", static_cast<int>(pthread_self()));
    listeningDescriptor = createAndInitSocket();
    if (listeningDescriptor < 0) {
        YV_LOG_DEBUG(nullptr, "ERROR: createAndInitSocket() returned status -1 (ERRNO: %d)", errno);
        reportSetup(SetupState::Failed);
        return false;
    }
    FD_ZERO(&masterSet);
    FD_SET(listeningDescriptor, &masterSet);
    replies.clear();
    acceptPaused = false;
    stopSeen = false;
    YV_LOG_DEBUG(nullptr, "Listening socket: %d", listeningDescriptor);
    reportSetup(SetupState::Listening);

    for (;;) {
        YV_LOG_DEBUG(nullptr, "Waiting on select ...");
        fd_set readable;
        fd_set writable;
        timeval limit{};
        timeval* wait = prepareWait(readable, writable, limit);
        const int ready = select(kDescriptorLimit, &readable, &writable, nullptr, wait);
        const bool interrupted = ready < 0 && (errno == EINTR || errno == EAGAIN);
        if (ready < 0 && !interrupted) {
            YV_LOG_DEBUG(nullptr, "ERROR: select() returned status -1 (ERRNO: %d)", errno);
            break;
        }
        if (stopRequested && !stopSeen) {
            stopSeen = true;
            stopDeadline = Clock::now() + kStopGrace;
        }
        if (stopSeen && (replies.empty() || Clock::now() >= stopDeadline)) break;
        if (acceptPaused && Clock::now() >= acceptResumes) acceptPaused = false;
        if (ready <= 0) continue;
        YV_LOG_DEBUG(nullptr, "Received new connection(s): %d", ready);
        serveReady(readable, writable);
        if (stopSeen && replies.empty()) break;
    }
    listening = false;
    shutdown();
    return true;
}

timeval* SocketReader::prepareWait(fd_set& readable, fd_set& writable, timeval& limit) {
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    // Once a stop is requested nothing new is taken on: only the replies under way go on.
    for (int descriptor = 0; descriptor < kDescriptorLimit; ++descriptor) {
        if (!FD_ISSET(descriptor, &masterSet)) continue;
        if (descriptor == listeningDescriptor) {
            if (!acceptPaused && !stopSeen) FD_SET(descriptor, &readable);
        } else if (replies.count(descriptor)) {
            FD_SET(descriptor, &writable);
        } else if (!stopSeen) {
            FD_SET(descriptor, &readable);
        }
    }
    if (stopSeen) {
        limit = untilThen(stopDeadline);
        return &limit;
    }
    if (acceptPaused) {
        limit = untilThen(acceptResumes);
        return &limit;
    }
    return nullptr;
}

void SocketReader::serveReady(const fd_set& readable, const fd_set& writable) {
    for (int descriptor = 0; descriptor < kDescriptorLimit; ++descriptor) {
        const bool canRead = FD_ISSET(descriptor, &readable);
        const bool canWrite = FD_ISSET(descriptor, &writable);
        if (!canRead && !canWrite) continue;
        YV_LOG_DEBUG(nullptr, "Processing FD=%d", descriptor);
        if (descriptor == listeningDescriptor) {
            if (!stopSeen) acceptConnections();
            continue;
        }
        if (!canWrite && stopSeen) continue;
        const bool keep = canWrite ? sendPending(descriptor) : handleSocketConnection(descriptor);
        if (!keep) closeConnection(descriptor);
    }
}

void SocketReader::closeConnection(int descriptor) {
    YV_LOG_DEBUG(nullptr, "Closing connection: %d", descriptor);
    replies.erase(descriptor);
    close(descriptor);
    FD_CLR(descriptor, &masterSet);
    // A descriptor is free again: a connection that waits to be accepted may have it.
    acceptPaused = false;
}

void SocketReader::acceptConnections() {
    for (;;) {
        const int connection = accept(listeningDescriptor, nullptr, nullptr);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (isOutOfDescriptors(errno)) {
                // The connection stays queued and the listening socket stays readable: watching it
                // now would spin. It waits until a descriptor is freed here or the pause is over.
                YV_LOG_DEBUG(nullptr, "accept() failed for want of descriptors (ERRNO=%d)", errno);
                acceptPaused = true;
                acceptResumes = Clock::now() + kAcceptPause;
            }
            return;
        }
        YV_LOG_DEBUG(nullptr, "Accepted new connection: %d", connection);
        signal(SIGPIPE, SIG_IGN);
        if (connection >= kDescriptorLimit) {
            YV_LOG_DEBUG(nullptr, "Closing connection %d: beyond what select() can watch", connection);
            close(connection);
            continue;
        }
        int on = 1;
        if (ioctl(connection, FIONBIO, &on) < 0) {
            YV_LOG_DEBUG(nullptr, "Closing connection %d: it cannot be made non-blocking", connection);
            close(connection);
            continue;
        }
        FD_SET(connection, &masterSet);
    }
}

int SocketReader::createAndInitSocket() {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    // The caller reports the errno of the failed step: neither the log nor the close may change it.
    auto fail = [descriptor](const char* message) {
        const int failure = errno;
        YV_LOG_DEBUG(nullptr, "%s", message);
        if (descriptor >= 0) close(descriptor);
        errno = failure;
        return -1;
    };
    if (descriptor < 0) return fail("socket() failed!");
    if (descriptor >= kDescriptorLimit) return fail("listening descriptor beyond what select() can watch");

    int on = 1;
    if (setsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) < 0) return fail("setsockopt() failed!");
    if (ioctl(descriptor, FIONBIO, &on) < 0) return fail("ioctl() failed!");

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr(kLoopbackAddress);
    address.sin_port = 0;
    if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) < 0) return fail("bind() failed!");
    if (listen(descriptor, kListenBacklog) < 0) return fail("listen() failed!");

    socklen_t length = sizeof(address);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
        return fail("getsockname() failed!");
    }
    port = ntohs(address.sin_port);
    YV_LOG_DEBUG(nullptr, "Port number: %d", port.load());
    return descriptor;
}

bool SocketReader::handleSocketConnection(int descriptor) {
    YV_LOG_DEBUG(nullptr, "Handling connection: %d", descriptor);
    std::vector<char> request(kReceiveSize, 0);
    ssize_t received;
    do {
        received = recv(descriptor, request.data(), request.size(), 0);
    } while (received < 0 && errno == EINTR);

    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        YV_LOG_DEBUG(nullptr, "EWOULDBLOCK!");
        return true;
    }
    if (received == 0) {
        YV_LOG_DEBUG(nullptr, "Recieved 0 bytes!");
        return false;
    }
    if (received < 0) {
        // A connection whose receive fails is gone; kept, it would be reported again at once.
        YV_LOG_DEBUG(nullptr, "recv failed! (ERRNO=%d)", errno);
        return false;
    }
    YV_LOG_DEBUG(nullptr, "Recieved %d bytes", static_cast<int>(received));

    std::shared_ptr<std::vector<char>> response = answer(request);
    if (!response) {
        YV_LOG_DEBUG(nullptr, "Failed to process request ... ");
        return false;
    }
    YV_LOG_DEBUG(nullptr, "Sending %d bytes", static_cast<int>(response->size()));
    replies[descriptor] = PendingReply{std::move(response), 0};
    setCork(descriptor, 1);
    return sendPending(descriptor);
}

std::shared_ptr<std::vector<char>> SocketReader::answer(const std::vector<char>& request) {
    // Nothing may leave the loop thread; a provider that fails gets its connection closed.
    try {
        return provider->getResponseData(request);
    } catch (const std::exception& e) {
        YV_LOG_ERROR(nullptr, "Answering a request failed: %s", e.what());
    } catch (...) {
        YV_LOG_ERROR(nullptr, "Answering a request failed with an unknown exception");
    }
    return nullptr;
}

bool SocketReader::sendPending(int descriptor) {
    PendingReply& reply = replies[descriptor];
    const std::vector<char>& data = *reply.bytes;
    const size_t shareEnd = std::min(data.size(), reply.sent + kSendShareOfATurn);
    while (reply.sent < shareEnd) {
        const size_t length = std::min(kSendPieceSize, data.size() - reply.sent);
        const ssize_t result = send(descriptor, data.data() + reply.sent, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (result > 0) {
            reply.sent += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR) continue;
        if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            YV_LOG_DEBUG(nullptr, "send() failed! ERRNO=%d, MSG=%s", errno, strerror(errno));
            return false;
        }
        // The peer's window is full: the rest goes when select() finds room.
        return true;
    }
    if (reply.sent == data.size()) {
        YV_LOG_DEBUG(nullptr, "Sent : %d bytes", static_cast<int>(reply.sent));
        setCork(descriptor, 0);
        replies.erase(descriptor);
    }
    return true;
}

void SocketReader::shutdown() {
    YV_LOG_DEBUG(nullptr, "Closing all FDs ... ");
    for (int descriptor = 0; descriptor < kDescriptorLimit; ++descriptor) {
        if (FD_ISSET(descriptor, &masterSet)) close(descriptor);
    }
    FD_ZERO(&masterSet);
    replies.clear();
}

}  // namespace yv::core::network
