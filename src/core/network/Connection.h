#pragma once

/// One HTTP exchange with one server over TCP or TLS: looks the host up, connects, verifies the
/// server when secure, writes the request buffer and reads the reply to the end of the stream.
/// It knows nothing of HTTP; every byte it reads reaches connectionDataEvent.
///
/// The owner builds it on the main-queue thread, fills the request buffer, subscribes, calls
/// connect() and must call close() before letting go. Every step runs on the network queue,
/// serialised on the connection's own strand, so that close() (from the main-queue thread) never
/// touches the TLS layer while a step, or one of the network library's inner steps of a handshake
/// or read, is in flight: close() drops the subscribers at once and hands the teardown to that
/// strand, which shuts the socket down under a step in flight so that the step ends whatever inner
/// step it is at (a TLS layer closed that way sends no close_notify). Results arrive through the
/// three SafeEvents on the main-queue thread: data pieces in reading order, then either the
/// completion or the error, once, unless close() came first. Every asynchronous step holds a
/// reference, and the last one is always let go on the main queue, where the connection is
/// destroyed. The network queue is never destroyed, so a connection may be made, closed and released
/// at any moment, also while the process exits; once its workers have stopped at exit, its steps no
/// longer run.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "core/event/SafeEvent.h"

namespace yv {
class AsyncQueueInternal;
}

namespace yv::core::network {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    static constexpr size_t kReadSize = 16384;
    /// Reading waits while this many pieces (4 MiB) wait for the main queue, and goes on once half of
    /// them have been delivered.
    static constexpr int MaxPiecesUndelivered = 256;
    static constexpr int ResumeBelowPieces = MaxPiecesUndelivered / 2;
    using Piece = std::array<char, kReadSize>;

    /// A port of "" means the scheme's own: 443 when secure, else 80.
    Connection(std::string host, bool secure, std::string port = "");
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    asio::streambuf& getRequestBuffer();
    /// Starts the exchange and returns at once.
    void connect();
    bool isSecure() const;
    /// True once the exchange ended, by a failure or by the end of the stream; any thread.
    bool isFinished() const;
    /// Ends the exchange; safe at any moment, any number of times. Main-queue thread.
    void close();

    SafeEvent<Connection, Connection*> connectionCompletedEvent;
    SafeEvent<Connection, Connection*, std::shared_ptr<Piece>, unsigned int> connectionDataEvent;
    SafeEvent<Connection, Connection*, std::error_code> connectionErrorEvent;

private:
    using Resolver = asio::ip::tcp::resolver;
    using SslStream = asio::ssl::stream<asio::ip::tcp::socket>;

    /// Everything that lives on the network queue's service. Only a secure connection has a TLS
    /// context and stream: building them costs more than a whole plain exchange on loopback.
    struct Transport {
        Transport(asio::io_service& service, bool secure);
        std::unique_ptr<asio::ssl::context> context;
        asio::strand<asio::io_service::executor_type> strand;
        std::unique_ptr<SslStream> sslStream;
        Resolver resolver;
        asio::ip::tcp::socket socket;
    };

    template <typename Handler>
    auto onStrand(Handler handler);

    void startResolve();
    void handleResolve(std::error_code error, Resolver::results_type results);
    void handleConnect(Resolver::results_type::iterator next, Resolver::results_type::iterator end,
                       std::error_code error);
    void handleConnectSsl(Resolver::results_type::iterator next, Resolver::results_type::iterator end,
                          std::error_code error);
    void handleHandshake(std::error_code error);
    void handleWriteRequest(std::error_code error, std::size_t written);
    void handleReadContent(std::error_code error, std::size_t count);

    bool bailOutIfClosed(bool logged);
    bool verifyPeerAs(const std::string& name);
    void startConnect(Resolver::results_type::iterator next, Resolver::results_type::iterator end);
    void startWrite();
    void startRead();
    void fail(std::error_code error);
    /// Counts a piece as delivered once the main queue has run its delivery, and reads again when
    /// reading waited for the subscribers.
    void noticeDelivery();
    void resumeRead();
    /// Ends the exchange after a step threw, as a failure with the nearest error code.
    void failOnException(const std::exception& exception);
    void printProfileInfo();
    void clearEventSubscribers();
    void closeResolverAndSocket();
    void closeTcpSocket(asio::ip::tcp::socket::lowest_layer_type& socket);

    std::unique_ptr<Transport> transport;
    asio::streambuf requestBuffer;
    std::string host;
    std::string port;
    std::shared_ptr<Piece> readPiece;
    std::atomic<bool> closed{false};
    std::atomic<bool> finished{false};
    bool secure;
    std::recursive_mutex mutex;
    int64_t startTime = 0;
    uint32_t bytesRead = 0;
    std::atomic<int> piecesUndelivered{0};
    // Strand-only state.
    bool readPaused = false;
    bool operationPending = false;
    bool handshakeDone = false;
    bool socketShutDown = false;
    bool tornDown = false;
};

}  // namespace yv::core::network
