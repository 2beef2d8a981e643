#pragma once

/// The network side of the local HTTP server: one thread that listens on 127.0.0.1 at a port the
/// system chooses, assembles the requests of every connection and writes back what its
/// IDataProvider answers.
///
/// start(), stop(), getPort() and the destructor belong to the owner's thread; everything else runs on
/// the loop thread, which alone opens and closes descriptors. The provider is not owned and must
/// outlive the loop thread. Connections are watched with poll(), whatever their descriptor number,
/// and served side by side: every socket is non-blocking, and each reply goes out as far as its
/// socket takes it, a bounded share per turn, so a player that stops reading holds up nobody but
/// itself. A reply's body is read from its source a piece at a time as the socket takes it, so a
/// connection holds at most one piece of kPieceSize besides what its socket buffers, whatever the
/// size of the body; a reply whose socket has taken nothing for kReleaseStalledAfter gives back its
/// piece and what its source holds open (and lets go of the latter every kReleaseWhileSendingEvery
/// anyway), and is cut only once it has taken nothing for kStalledReplyTimeout. Requests of one connection are answered
/// in the order they came, the next once the reply before it is out, and at most kRequestsOfATurn of them a turn, so a
/// long pipeline does not go ahead of other connections. A connection on which nothing happens for the idle time-out
/// that the replies announce is closed, and so is one whose request head has not come whole within kRequestHeadTimeout,
/// and one whose client has closed (its reply under way and the requests behind it with it), at once. Out of
/// descriptors, the loop closes the kept connection that has been idle longest to admit a new one; with none idle it
/// stops accepting for a moment instead of spinning, goes on serving the connections it holds, and accepts again once
/// one of them closes or the moment has passed. stop() wakes the loop and joins it: replies under way get a short grace
/// to finish, then every connection is closed, whatever the players do. After a stop the reader can be started again,
/// on a new port; getPort() keeps the last one.

#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/network/localserver/IDataProvider.h"

namespace yv::core::network {

class SocketReader {
public:
    /// The most of a body that a reply holds in memory at a time.
    static constexpr size_t kPieceSize = 64u << 10;
    static constexpr size_t kRequestsOfATurn = 8;
    static constexpr std::chrono::seconds kRequestHeadTimeout{10};
    static constexpr std::chrono::seconds kReleaseStalledAfter{1};
    /// How long a reply keeps what its source holds open before it lets go of it for a moment, so
    /// that a writer of a file that a reply reads is not kept out for long.
    static constexpr std::chrono::seconds kReleaseWhileSendingEvery{2};
    static constexpr std::chrono::seconds kStalledReplyTimeout{60};

    explicit SocketReader(IDataProvider* provider);
    ~SocketReader();
    SocketReader(const SocketReader&) = delete;
    SocketReader& operator=(const SocketReader&) = delete;

    /// Returns once the loop thread listens; false when a thread is already there or set-up failed.
    bool start();
    /// Ends the loop thread and joins it; false when none runs or it could not be woken.
    bool stop();
    /// The port of the last successful start, -1 before the first.
    int getPort() const;

    static void* startServer(void* reader);
    bool startLoop();
    int createAndInitSocket();
    void shutdown();

private:
    using Clock = std::chrono::steady_clock;

    enum class SetupState { Pending, Listening, Failed };

    struct Connection {
        /// Bytes received and not yet taken by a request.
        std::string received;
        Reply reply;
        bool replying = false;
        /// Of the reply's head and body together.
        size_t sent = 0;
        /// Body bytes read and not all sent: piece[pieceSent] is the next byte of the body to go.
        std::vector<char> piece;
        size_t pieceSent = 0;
        /// The stalled reply has given back its piece and its source's handle.
        bool released = false;
        /// Since when the reply's source may hold its handle.
        Clock::time_point holdingSince;
        /// The reply that closes the connection has gone out; what still comes in is read and dropped.
        bool draining = false;
        /// A whole request may be at the front of the bytes received.
        bool requestReceived = false;
        Clock::time_point lastProgress;
        Clock::time_point headStarted;
    };

    void reportSetup(SetupState state);
    void watchDescriptors();
    /// Milliseconds until the next time-out, -1 for none.
    int nextTimeout(Clock::time_point now) const;
    void serveReady(Clock::time_point now);
    void acceptConnections(Clock::time_point now);
    /// False when the connection is to be closed.
    bool receive(int descriptor, Connection& connection, Clock::time_point now);
    bool answerReceived(int descriptor, Connection& connection, Clock::time_point now);
    bool sendPending(int descriptor, Connection& connection, Clock::time_point now);
    /// Reads the next piece of the body when the last one is out; false when the source fails.
    bool fillPiece(int descriptor, Connection& connection);
    void answerPendingRequests(Clock::time_point now);
    void releaseStalled(Clock::time_point now);
    void closeExpired(Clock::time_point now);
    /// When nothing more happening on the connection closes it, or max() for never.
    Clock::time_point expiryOf(const Connection& connection) const;
    void closeConnection(int descriptor);
    /// Closes the kept connection that has waited longest for a request; false when none waits.
    bool closeLongestIdle();
    /// Receives while a reply goes out only as far as this, so that a pipeline is read no faster
    /// than it is answered.
    static constexpr size_t kMaxReceivedAhead = 64u << 10;

    IDataProvider* provider;
    pthread_t thread{};
    bool hasThread = false;
    pthread_cond_t condition;
    pthread_mutex_t mutex;
    SetupState setupState = SetupState::Pending;
    std::atomic<bool> listening{false};
    std::atomic<bool> stopRequested{false};
    int listeningDescriptor = -1;
    std::atomic<int> port{-1};
    // Loop-thread state.
    std::map<int, Connection> connections;
    std::vector<pollfd> watched;
    bool acceptPaused = false;
    Clock::time_point acceptResumes;
    bool stopSeen = false;
    Clock::time_point stopDeadline;
};

}  // namespace yv::core::network
