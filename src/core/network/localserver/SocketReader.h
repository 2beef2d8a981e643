#pragma once

/// The network side of the local HTTP server: one thread that listens on 127.0.0.1 at a port the
/// system chooses, reads one request per readiness of a connection and writes back what its
/// IDataProvider answers.
///
/// start(), stop(), getPort() and the destructor belong to the owner's thread; everything else runs on
/// the loop thread, which alone opens and closes descriptors. The provider is not owned and must
/// outlive the loop thread. Connections are served side by side: every socket is non-blocking, and
/// each reply goes out as far as its socket takes it, a bounded share per turn, so a player that
/// stops reading holds up nobody but itself; its next request is read once its reply is out. Out of
/// descriptors, the loop stops accepting for a moment instead of spinning, goes on serving the
/// connections it holds, and accepts again once one of them closes or the moment has passed.
/// stop() wakes the loop and joins it: replies under way get a short grace to finish, then every
/// connection is closed, whatever the players do. After a stop the reader can be started again, on
/// a new port; getPort() keeps the last one.

#include <pthread.h>
#include <sys/select.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace yv::core::network {

class IDataProvider;

class SocketReader {
public:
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
    /// Reads one request and starts sending its reply; false when the connection is to be closed.
    bool handleSocketConnection(int descriptor);
    void shutdown();

private:
    using Clock = std::chrono::steady_clock;

    enum class SetupState { Pending, Listening, Failed };

    /// A reply on its way out, and how much of it the socket has taken.
    struct PendingReply {
        std::shared_ptr<std::vector<char>> bytes;
        size_t sent = 0;
    };

    void reportSetup(SetupState state);
    /// The read and write sets of the next wait, and how long it may last (null: no limit).
    timeval* prepareWait(fd_set& readable, fd_set& writable, timeval& limit);
    void serveReady(const fd_set& readable, const fd_set& writable);
    void acceptConnections();
    /// Sends what the socket takes now of the connection's reply; false when the connection must close.
    bool sendPending(int descriptor);
    void closeConnection(int descriptor);
    std::shared_ptr<std::vector<char>> answer(const std::vector<char>& request);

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
    fd_set masterSet;
    // Loop-thread state.
    std::map<int, PendingReply> replies;
    bool acceptPaused = false;
    Clock::time_point acceptResumes;
    bool stopSeen = false;
    Clock::time_point stopDeadline;
};

}  // namespace yv::core::network
