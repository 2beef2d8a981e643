#pragma once

/// A real HTTP or HTTPS server on 127.0.0.1 at a port the system chooses, for tests of clients.
///
/// Each connection runs on a thread of its own: it reads the request head, records it, and then
/// plays the next queued OriginReply, or else the reply that is served for its path, or 404. Every method may be called
/// from any thread. The destructor wakes every connection, closes it and joins its thread.

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/OriginReply.h"
#include "support/TlsIdentity.h"

namespace yv::test {

class LoopbackOrigin {
public:
    LoopbackOrigin();
    /// An HTTPS origin that presents this identity.
    explicit LoopbackOrigin(const TlsIdentity& identity);
    ~LoopbackOrigin();
    LoopbackOrigin(const LoopbackOrigin&) = delete;
    LoopbackOrigin& operator=(const LoopbackOrigin&) = delete;

    int port() const { return listeningPort; }
    /// "http://127.0.0.1:" port, or "https://..." for TLS, followed by the path.
    std::string url(const std::string& path) const;

    /// GET requests whose target is this path (query included) get a 200 with the body.
    void serve(const std::string& path, const std::string& body);
    /// GET requests whose target is this path play this reply, each time they come.
    void serve(const std::string& path, const OriginReply& reply);
    /// The next connection plays this reply, whatever it asks for; replies are used in queueing order.
    void enqueue(OriginReply reply);

    /// The request heads received so far, in order of arrival.
    std::vector<std::string> requests() const;
    /// The server names that TLS clients sent in their hello ("" for none), in order of arrival.
    std::vector<std::string> serverNames() const;
    /// Connections not yet ended, by the script or by the client's close.
    size_t openConnections() const;
    /// Waits, without pumping anything, until the condition holds on this origin or the deadline passes.
    bool waitUntil(const std::function<bool(const LoopbackOrigin&)>& condition,
                   std::chrono::milliseconds deadline) const;

private:
    struct Channel;

    void acceptLoop();
    void serveConnection(int descriptor);
    bool readRequestHead(Channel& channel, std::string& head);
    OriginReply replyFor(const std::string& head);
    void play(Channel& channel, const OriginReply& reply);
    bool waitForStop(std::chrono::milliseconds duration);
    void start();

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls{nullptr, &SSL_CTX_free};
    int listeningDescriptor = -1;
    int listeningPort = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<std::thread> connectionThreads;
    std::vector<int> liveDescriptors;
    std::deque<OriginReply> queued;
    std::map<std::string, OriginReply> replies;
    std::vector<std::string> receivedHeads;
    std::vector<std::string> receivedServerNames;
    size_t open = 0;
};

}  // namespace yv::test
