#pragma once

/// The network side of the local HTTP server: one thread that listens on 127.0.0.1 at a port the
/// system chooses, reads one request per readiness of a connection and writes back what its
/// IDataProvider answers.
///
/// start(), stop(), getPort() and the destructor belong to the owner's thread; everything else runs on
/// the loop thread, which alone opens and closes descriptors. The provider is not owned and must
/// outlive the loop thread. stop() wakes the loop and joins it; a reply that is still being read
/// finishes, one that makes no progress for a second once the stop is requested is given up. After a
/// stop the reader can be started again, on a new port; getPort() keeps the last one.

#include <pthread.h>
#include <sys/select.h>

#include <atomic>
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
    /// Reads and answers one request; false when the connection is to be closed.
    bool handleSocketConnection(int descriptor);
    /// Writes the bytes in small pieces; false when the reply was cut and the connection must close.
    bool sendData(std::vector<char>& data, int descriptor);
    void shutdown();

private:
    enum class SetupState { Pending, Listening, Failed };

    void reportSetup(SetupState state);
    void acceptConnections();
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
    fd_set workingSet;
};

}  // namespace yv::core::network
