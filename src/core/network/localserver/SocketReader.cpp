#include "core/network/localserver/SocketReader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

#include "core/Log.h"
#include "core/network/localserver/IdleTimeout.h"

namespace yv::core::network {

namespace {

constexpr int kListenBacklog = 1000;
constexpr size_t kReceiveSize = 16384;
// What one reply may send in one turn of the loop before the other connections get theirs. Each
// send offers all of it: at the pace of small sends (tens of MB/s) a player that switches between
// Periods stalls there in most runs.
constexpr size_t kSendShareOfATurn = 256u << 10;
// What the system may hold of a connection's reply on its way out. Left to itself it grows to
// megabytes per connection, so that clients which never read would hold hundreds of megabytes of
// the replies in the process's sockets; this still keeps loopback transfers far beyond a player's need.
constexpr int kSendBuffer = 256 << 10;
constexpr std::chrono::seconds kIdleTimeout{kIdleTimeoutSeconds};
// How long a connection that closes after its reply is still read, so that the reply is not lost
// to a reset from bytes the client sent after the request.
constexpr std::chrono::seconds kDrainTime{2};
// How long the loop leaves the listening socket alone once no descriptor is free to accept with.
constexpr std::chrono::milliseconds kAcceptPause{100};
// How long replies under way may go on once a stop is requested.
constexpr std::chrono::milliseconds kStopGrace{500};
constexpr std::chrono::milliseconds kWakeRetryPause{10};
constexpr char kLoopbackAddress[] = "127.0.0.1";

bool isOutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

SocketReader::SocketReader(IDataProvider* provider) : provider(provider) {
    pthread_cond_init(&condition, nullptr);
    pthread_mutex_init(&mutex, nullptr);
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
    connections.clear();
    acceptPaused = false;
    stopSeen = false;
    YV_LOG_DEBUG(nullptr, "Listening socket: %d", listeningDescriptor);
    reportSetup(SetupState::Listening);

    for (;;) {
        watchDescriptors();
        const int ready = poll(watched.data(), static_cast<nfds_t>(watched.size()), nextTimeout(Clock::now()));
        if (ready < 0 && errno != EINTR && errno != EAGAIN) {
            YV_LOG_DEBUG(nullptr, "ERROR: poll() returned status -1 (ERRNO: %d)", errno);
            break;
        }
        const auto now = Clock::now();
        if (stopRequested && !stopSeen) {
            stopSeen = true;
            stopDeadline = now + kStopGrace;
        }
        if (acceptPaused && now >= acceptResumes) acceptPaused = false;
        if (ready > 0) serveReady(now);
        closeExpired(now);
        releaseStalled(now);
        if (!stopSeen) answerPendingRequests(now);
        if (stopSeen) {
            const bool replying = std::any_of(connections.begin(), connections.end(),
                                              [](const auto& entry) { return entry.second.replying; });
            if (!replying || Clock::now() >= stopDeadline) break;
        }
    }
    listening = false;
    shutdown();
    return true;
}

void SocketReader::watchDescriptors() {
    watched.clear();
    // Once a stop is requested nothing new is taken on: only the replies under way go on.
    if (!acceptPaused && !stopSeen) watched.push_back(pollfd{listeningDescriptor, POLLIN, 0});
    for (const auto& entry : connections) {
        const Connection& connection = entry.second;
        short events = 0;
        if (connection.replying) events |= POLLOUT;
        // Read on while a reply goes out, so that a client that leaves is seen at once; a pipeline is
        // read only as far ahead as kMaxReceivedAhead.
        const bool roomAhead = connection.received.size() < kMaxReceivedAhead;
        if (connection.draining || (!stopSeen && roomAhead)) events |= POLLIN;
        watched.push_back(pollfd{entry.first, events, 0});
    }
}

SocketReader::Clock::time_point SocketReader::expiryOf(const Connection& connection) const {
    if (connection.draining) return connection.lastProgress + kDrainTime;
    if (connection.replying) return connection.lastProgress + kStalledReplyTimeout;
    // A request that is yet to be answered in a later turn is not idle.
    if (connection.requestReceived) return Clock::time_point::max();
    auto expiry = connection.lastProgress + kIdleTimeout;
    if (!connection.received.empty()) expiry = std::min(expiry, connection.headStarted + kRequestHeadTimeout);
    return expiry;
}

int SocketReader::nextTimeout(Clock::time_point now) const {
    auto next = Clock::time_point::max();
    for (const auto& entry : connections) {
        const Connection& connection = entry.second;
        next = std::min(next, expiryOf(connection));
        if (connection.replying && !connection.released) {
            next = std::min(next, connection.lastProgress + kReleaseStalledAfter);
        }
        if (connection.requestReceived && !connection.replying && !connection.draining) next = now;
    }
    if (stopSeen) next = std::min(next, stopDeadline);
    if (acceptPaused) next = std::min(next, acceptResumes);
    if (stopRequested && !stopSeen) next = now;
    if (next == Clock::time_point::max()) return -1;
    if (next <= now) return 0;
    // Rounded up, so that the wait does not end just before the time-out it waits for.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    return static_cast<int>(std::min<long long>(left, 60 * 1000));
}

void SocketReader::serveReady(Clock::time_point now) {
    for (const pollfd& entry : watched) {
        if (entry.revents == 0) continue;
        if (entry.fd == listeningDescriptor) {
            if (!stopSeen) acceptConnections(now);
            continue;
        }
        const auto found = connections.find(entry.fd);
        if (found == connections.end()) continue;
        Connection& connection = found->second;
        bool keep = (entry.revents & POLLNVAL) == 0;
        // A reply that receive() starts has had its first share of this turn.
        const bool wasReplying = connection.replying;
        if (keep && (entry.revents & (POLLIN | POLLHUP | POLLERR))) {
            keep = receive(entry.fd, connection, now);
        }
        if (keep && wasReplying && connection.replying && (entry.revents & (POLLOUT | POLLERR | POLLHUP))) {
            // An error or a hang-up shows in the send.
            keep = sendPending(entry.fd, connection, now);
        }
        if (!keep) closeConnection(entry.fd);
    }
}

void SocketReader::answerPendingRequests(Clock::time_point now) {
    std::vector<int> closing;
    for (auto& entry : connections) {
        Connection& connection = entry.second;
        if (connection.replying || connection.draining || !connection.requestReceived) continue;
        if (!answerReceived(entry.first, connection, now)) closing.push_back(entry.first);
    }
    for (int descriptor : closing) closeConnection(descriptor);
}

void SocketReader::releaseStalled(Clock::time_point now) {
    for (auto& entry : connections) {
        Connection& connection = entry.second;
        if (!connection.replying || connection.released) continue;
        if (now - connection.holdingSince >= kReleaseWhileSendingEvery) {
            // The piece stays; the next one is read through a handle taken again.
            if (connection.reply.body) connection.reply.body->release();
            connection.holdingSince = now;
        }
        if (now - connection.lastProgress < kReleaseStalledAfter) continue;
        // What is left of the piece is read again when the client takes more.
        std::vector<char>().swap(connection.piece);
        connection.pieceSent = 0;
        if (connection.reply.body) connection.reply.body->release();
        connection.released = true;
    }
}

void SocketReader::closeExpired(Clock::time_point now) {
    std::vector<int> expired;
    for (const auto& entry : connections) {
        if (expiryOf(entry.second) <= now) expired.push_back(entry.first);
    }
    for (int descriptor : expired) {
        YV_LOG_DEBUG(nullptr, "Closing connection %d: nothing happened on it in time", descriptor);
        closeConnection(descriptor);
    }
}

void SocketReader::closeConnection(int descriptor) {
    YV_LOG_DEBUG(nullptr, "Closing connection: %d", descriptor);
    connections.erase(descriptor);
    close(descriptor);
    // A descriptor is free again: a connection that waits to be accepted may have it.
    acceptPaused = false;
}

bool SocketReader::closeLongestIdle() {
    auto longest = connections.end();
    for (auto entry = connections.begin(); entry != connections.end(); ++entry) {
        const Connection& connection = entry->second;
        const bool idle =
            !connection.replying && !connection.draining && !connection.requestReceived && connection.received.empty();
        if (idle && (longest == connections.end() || connection.lastProgress < longest->second.lastProgress)) {
            longest = entry;
        }
    }
    if (longest == connections.end()) return false;
    YV_LOG_DEBUG(nullptr, "Closing idle connection %d to admit a new one", longest->first);
    closeConnection(longest->first);
    return true;
}

void SocketReader::acceptConnections(Clock::time_point now) {
    bool accepted = false;
    for (;;) {
        const int descriptor = accept(listeningDescriptor, nullptr, nullptr);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors, accept() fails whether a connection waits or not; the listening
            // socket was ready, so one waits at least until one has been accepted, and poll() tells
            // of any further one.
            if (isOutOfDescriptors(errno) && accepted) return;
            if (isOutOfDescriptors(errno)) {
                // As a web server does: a kept connection that asks nothing gives way to a new client.
                if (closeLongestIdle()) continue;
                // The connection stays queued and the listening socket stays readable: watching it
                // now would spin. It waits until a descriptor is freed here or the pause is over.
                YV_LOG_DEBUG(nullptr, "accept() failed for want of descriptors (ERRNO=%d)", errno);
                acceptPaused = true;
                acceptResumes = now + kAcceptPause;
            }
            return;
        }
        YV_LOG_DEBUG(nullptr, "Accepted new connection: %d", descriptor);
        accepted = true;
        signal(SIGPIPE, SIG_IGN);
        int on = 1;
        if (ioctl(descriptor, FIONBIO, &on) < 0) {
            YV_LOG_DEBUG(nullptr, "Closing connection %d: it cannot be made non-blocking", descriptor);
            close(descriptor);
            continue;
        }
        // The end of a reply goes out at once instead of waiting for the client's acknowledgement.
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof(kSendBuffer));
        Connection connection;
        connection.lastProgress = now;
        connections[descriptor] = std::move(connection);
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

bool SocketReader::receive(int descriptor, Connection& connection, Clock::time_point now) {
    YV_LOG_DEBUG(nullptr, "Handling connection: %d", descriptor);
    char buffer[kReceiveSize];
    ssize_t received;
    do {
        received = recv(descriptor, buffer, sizeof(buffer), 0);
    } while (received < 0 && errno == EINTR);

    if (received < 0 && wouldBlock(errno)) return true;
    if (received < 0) {
        // A connection whose receive fails is gone; kept, it would be reported again at once.
        YV_LOG_DEBUG(nullptr, "recv failed! (ERRNO=%d)", errno);
        return false;
    }
    if (received == 0) {
        // As a web server does, a client that closes its side is taken to have gone, whatever it
        // asked before: its connection goes at once, with the reply under way and the requests
        // that wait behind it.
        YV_LOG_DEBUG(nullptr, "Recieved 0 bytes!");
        return false;
    }
    YV_LOG_DEBUG(nullptr, "Recieved %d bytes", static_cast<int>(received));
    connection.lastProgress = now;
    if (connection.draining) return true;
    if (connection.received.empty()) connection.headStarted = now;
    connection.received.append(buffer, static_cast<size_t>(received));
    if (connection.replying) {
        connection.requestReceived = true;
        return true;
    }
    return answerReceived(descriptor, connection, now);
}

bool SocketReader::answerReceived(int descriptor, Connection& connection, Clock::time_point now) {
    connection.requestReceived = false;
    for (size_t answered = 0; !connection.replying && !connection.draining && !connection.received.empty();
         ++answered) {
        if (answered == kRequestsOfATurn) {
            // The rest waits for the next turn, after the other connections have had theirs.
            connection.requestReceived = true;
            return true;
        }
        Reply reply;
        size_t taken = 0;
        // Nothing may leave the loop thread; a provider that fails gets its connection closed.
        try {
            taken = provider->answerRequest(connection.received.data(), connection.received.size(), reply);
        } catch (const std::exception& e) {
            YV_LOG_ERROR(nullptr, "Answering a request failed: %s", e.what());
            return false;
        } catch (...) {
            YV_LOG_ERROR(nullptr, "Answering a request failed with an unknown exception");
            return false;
        }
        if (taken == 0) break;
        connection.received.erase(0, std::min(taken, connection.received.size()));
        connection.headStarted = now;
        YV_LOG_DEBUG(nullptr, "Sending %d bytes", static_cast<int>(reply.head.size() + reply.bodyLength));
        connection.reply = std::move(reply);
        connection.replying = true;
        connection.released = false;
        connection.holdingSince = now;
        connection.sent = 0;
        connection.pieceSent = 0;
        connection.piece.clear();
        if (!sendPending(descriptor, connection, now)) return false;
    }
    return true;
}

bool SocketReader::fillPiece(int descriptor, Connection& connection) {
    const Reply& reply = connection.reply;
    const size_t headSize = reply.head.size();
    const size_t bodySent = connection.sent > headSize ? connection.sent - headSize : 0;
    if (connection.pieceSent < connection.piece.size() || bodySent >= reply.bodyLength) return true;
    const size_t wanted = std::min(kPieceSize, reply.bodyLength - bodySent);
    connection.piece.resize(wanted);
    connection.pieceSent = 0;
    size_t filled = 0;
    try {
        while (filled < wanted) {
            const size_t count = reply.body->read(reply.bodyStart + bodySent + filled, connection.piece.data() + filled,
                                                  wanted - filled);
            if (count == 0) break;
            filled += count;
        }
    } catch (const std::exception& e) {
        YV_LOG_ERROR(nullptr, "Reading the body of a reply on connection %d failed: %s", descriptor, e.what());
        return false;
    }
    if (filled < wanted) {
        YV_LOG_ERROR(nullptr, "The body of a reply on connection %d ended before its length", descriptor);
        return false;
    }
    return true;
}

bool SocketReader::sendPending(int descriptor, Connection& connection, Clock::time_point now) {
    const Reply& reply = connection.reply;
    const size_t headSize = reply.head.size();
    const size_t total = headSize + reply.bodyLength;
    const size_t shareEnd = std::min(total, connection.sent + kSendShareOfATurn);
    while (connection.sent < shareEnd) {
        if (reply.bodyLength > 0 && !fillPiece(descriptor, connection)) return false;
        // The head and the body leave in one call, so that a small reply is one segment.
        iovec parts[2];
        int count = 0;
        size_t left = shareEnd - connection.sent;
        if (connection.sent < headSize) {
            parts[count].iov_base = const_cast<char*>(reply.head.data() + connection.sent);
            parts[count].iov_len = std::min(headSize - connection.sent, left);
            left -= parts[count].iov_len;
            ++count;
        }
        const size_t pieceLeft = connection.piece.size() - connection.pieceSent;
        if (left > 0 && pieceLeft > 0) {
            parts[count].iov_base = connection.piece.data() + connection.pieceSent;
            parts[count].iov_len = std::min(pieceLeft, left);
            ++count;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(count);
        const ssize_t result = sendmsg(descriptor, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (result > 0) {
            const auto sent = static_cast<size_t>(result);
            const size_t ofHead = connection.sent < headSize ? std::min(sent, headSize - connection.sent) : 0;
            connection.pieceSent += sent - ofHead;
            connection.sent += sent;
            connection.lastProgress = now;
            if (connection.released) connection.holdingSince = now;
            connection.released = false;
            continue;
        }
        if (result < 0 && errno == EINTR) continue;
        if (result < 0 && !wouldBlock(errno)) {
            YV_LOG_DEBUG(nullptr, "send() failed! ERRNO=%d, MSG=%s", errno, strerror(errno));
            return false;
        }
        // The peer's window is full: the rest goes when poll() finds room.
        return true;
    }
    if (connection.sent < total) return true;

    YV_LOG_DEBUG(nullptr, "Sent : %d bytes", static_cast<int>(connection.sent));
    const bool closeAfter = connection.reply.closeAfter;
    connection.reply = Reply{};
    connection.replying = false;
    std::vector<char>().swap(connection.piece);
    connection.pieceSent = 0;
    connection.requestReceived = !connection.received.empty();
    if (closeAfter) {
        ::shutdown(descriptor, SHUT_WR);
        connection.draining = true;
        connection.requestReceived = false;
        connection.received.clear();
        connection.lastProgress = now;
    }
    return true;
}

void SocketReader::shutdown() {
    YV_LOG_DEBUG(nullptr, "Closing all FDs ... ");
    for (const auto& entry : connections) close(entry.first);
    connections.clear();
    if (listeningDescriptor >= 0) close(listeningDescriptor);
    listeningDescriptor = -1;
}

}  // namespace yv::core::network
