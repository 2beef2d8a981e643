#include "core/network/Connection.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <system_error>
#include <vector>

#include "core/Core.h"
#include "core/Log.h"
#include "core/concurrent/AsyncQueue.h"
#include "core/concurrent/AsyncQueueInternal.h"
#include "core/network/TrustStore.h"

namespace yv::core::network {

namespace {

constexpr int kNetworkWorkers = 45;

// The TLS library is set up before the network queue exists, so that its clean-up at exit runs only
// after the queue's threads have ended and released their per-thread TLS state.
const bool tlsLibraryReady = OPENSSL_init_ssl(0, nullptr) == 1;

// Never destroyed: a thread of the application may still be starting a connection while the process
// exits, and must find the queue's service whole. Its workers are stopped at exit (below).
AsyncQueue& networkQueue = *new AsyncQueue(kNetworkWorkers);

// The workers are stopped when the process exits, before the program's own statics are destroyed:
// the network library's error categories may live among them, and a worker still completing a read
// would meet them gone. Registered at the first connection, when those statics exist, the stop runs
// before their destructors; the categories that are made only when first used are made here.
void stopNetworkQueueAtExit() {
    static const bool registered = [] {
        asio::error::get_ssl_category();
        asio::ssl::error::get_stream_category();
        return std::atexit([] { networkQueue.stopWorkers(); }) == 0;
    }();
    if (!registered) YV_LOG_WARN(nullptr, "The network queue is not stopped at exit");
}

int64_t nowInMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool isIpv4Literal(const std::string& host) {
    std::error_code error;
    asio::ip::make_address_v4(host, error);
    return !error;
}

// A connection's steps hold references to it; the last one must go where its SafeEvents live.
void releaseOnMainQueue(std::shared_ptr<Connection> connection) {
    std::shared_ptr<AsyncQueue> mainQueue = Core::getInstance()->getMainQueue();
    if (mainQueue) mainQueue->queue([connection = std::move(connection)] {});
}

}  // namespace

Connection::Transport::Transport(asio::io_service& service, bool secure)
    : context(secure ? std::make_unique<asio::ssl::context>(asio::ssl::context::sslv23) : nullptr),
      strand(asio::make_strand(service)),
      sslStream(secure ? std::make_unique<SslStream>(service, *context) : nullptr),
      resolver(service),
      socket(service) {}

template <typename Handler>
auto Connection::onStrand(Handler handler) {
    return asio::bind_executor(transport->strand,
                               [self = shared_from_this(), handler = std::move(handler)](auto&&... args) mutable {
                                   // Nothing may leave a step on a worker: that would end the process.
                                   try {
                                       handler(std::forward<decltype(args)>(args)...);
                                   } catch (const std::exception& e) {
                                       self->failOnException(e);
                                   }
                                   // A step started by this one holds a reference of its own, so this
                                   // one cannot be the last; otherwise it goes to the main queue.
                                   if (self->operationPending) {
                                       self.reset();
                                   } else {
                                       releaseOnMainQueue(std::move(self));
                                   }
                               });
}

Connection::Connection(std::string host, bool secure, std::string port)
    : host(std::move(host)), port(std::move(port)), secure(secure) {
    stopNetworkQueueAtExit();
    transport = std::make_unique<Transport>(networkQueue.getService()->getService(), secure);
    if (secure) {
        transport->context->set_options(asio::ssl::context::no_compression);
        TrustStore::useIn(*transport->context);
    }
    YV_LOG_DEBUG(this, "ctor");
}

Connection::~Connection() {
    YV_LOG_DEBUG(this, "dtor");
    // Throwing from here would end the process, also when the network queue drops its steps at exit.
    if (!closed) YV_LOG_ERROR(nullptr, "Connection should be property disposed before destruction!!!");
}

asio::streambuf& Connection::getRequestBuffer() {
    return requestBuffer;
}

void Connection::connect() {
    asio::post(transport->strand, onStrand([this] { startResolve(); }));
}

bool Connection::isSecure() const {
    return secure;
}

bool Connection::isFinished() const {
    return finished;
}

void Connection::close() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (closed) {
        YV_LOG_DEBUG(this, "Connection is already closed, bailing out!");
        return;
    }
    closed = true;
    YV_LOG_DEBUG(this, "SHUTTING down connection %p", static_cast<void*>(this));
    clearEventSubscribers();
    asio::post(transport->strand, onStrand([this] {
                   if (!operationPending) {
                       closeResolverAndSocket();
                       return;
                   }
                   // The step in flight ends and tears down at its closed check. A TLS step is made of
                   // several socket operations: between two of them cancel() finds nothing to reach, and
                   // the step would go on for as long as the peer stays silent or keeps it busy. A socket
                   // shut down in both directions ends every further operation at once.
                   std::error_code ignored;
                   transport->resolver.cancel();
                   auto& tcp = secure ? transport->sslStream->lowest_layer() : transport->socket;
                   tcp.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                   socketShutDown = true;
                   tcp.cancel(ignored);
               }));
}

void Connection::startResolve() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (closed) return;
    const std::string portOrDefault = !port.empty() ? port : secure ? "443" : "80";
    // A literal address needs no lookup, and must not depend on which interfaces are configured.
    Resolver::flags flags = Resolver::numeric_service;
    flags |= isIpv4Literal(host) ? Resolver::numeric_host : Resolver::address_configured;
    operationPending = true;
    transport->resolver.async_resolve(
        asio::ip::tcp::v4(), host, portOrDefault, flags,
        onStrand([this](std::error_code error, Resolver::results_type results) { handleResolve(error, results); }));
}

bool Connection::bailOutIfClosed(bool logged) {
    if (!closed) return false;
    if (logged) YV_LOG_DEBUG(this, "Connection is closed, bailing out!");
    closeResolverAndSocket();
    return true;
}

void Connection::handleResolve(std::error_code error, Resolver::results_type results) {
    YV_LOG_DEBUG(nullptr, "From Core thread %p closed=%d", static_cast<void*>(this), closed ? 1 : 0);
    std::lock_guard<std::recursive_mutex> lock(mutex);
    operationPending = false;
    if (bailOutIfClosed(true)) return;
    if (!error && results.empty()) error = asio::error::host_not_found;
    if (error) {
        YV_LOG_ERROR(nullptr, "Failed to resolve host %p", static_cast<void*>(this));
        YV_LOG_ERROR(nullptr, "ERR_CODE=%d MESSAGE=%s", error.value(), error.message().c_str());
        fail(error);
        return;
    }
    startConnect(results.begin(), results.end());
}

void Connection::startConnect(Resolver::results_type::iterator next, Resolver::results_type::iterator end) {
    const asio::ip::tcp::endpoint endpoint = next->endpoint();
    ++next;
    operationPending = true;
    auto handler = onStrand([this, next, end](std::error_code error) {
        if (secure) {
            handleConnectSsl(next, end, error);
        } else {
            handleConnect(next, end, error);
        }
    });
    if (secure) {
        transport->sslStream->lowest_layer().async_connect(endpoint, std::move(handler));
    } else {
        transport->socket.async_connect(endpoint, std::move(handler));
    }
}

void Connection::handleConnect(Resolver::results_type::iterator next, Resolver::results_type::iterator end,
                               std::error_code error) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    operationPending = false;
    if (bailOutIfClosed(true)) return;
    if (!error) {
        startWrite();
        return;
    }
    if (next == end) {
        fail(error);
        return;
    }
    YV_LOG_DEBUG(this, "Failed with default endpoint, trying next one ...");
    std::error_code ignored;
    transport->socket.close(ignored);
    startConnect(next, end);
}

void Connection::handleConnectSsl(Resolver::results_type::iterator next, Resolver::results_type::iterator end,
                                  std::error_code error) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    operationPending = false;
    if (bailOutIfClosed(false)) return;
    if (error) {
        if (next == end) {
            fail(error);
            return;
        }
        std::error_code ignored;
        transport->sslStream->lowest_layer().close(ignored);
        startConnect(next, end);
        return;
    }
    if (!verifyPeerAs(host)) {
        fail(asio::error::invalid_argument);
        return;
    }
    operationPending = true;
    transport->sslStream->async_handshake(asio::ssl::stream_base::client,
                                          onStrand([this](std::error_code error) { handleHandshake(error); }));
}

bool Connection::verifyPeerAs(const std::string& name) {
    std::error_code error;
    transport->sslStream->set_verify_mode(asio::ssl::verify_peer, error);
    if (error) return false;
    SSL* ssl = transport->sslStream->native_handle();
    X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (isIpv4Literal(name)) return X509_VERIFY_PARAM_set1_ip_asc(parameters, name.c_str()) == 1;
    return X509_VERIFY_PARAM_set1_host(parameters, name.c_str(), name.size()) == 1 &&
           SSL_set_tlsext_host_name(ssl, name.c_str()) == 1;
}

void Connection::handleHandshake(std::error_code error) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    operationPending = false;
    if (closed) {
        finished = true;
        closeResolverAndSocket();
        return;
    }
    if (error) {
        fail(error);
        return;
    }
    handshakeDone = true;
    startWrite();
}

void Connection::startWrite() {
    operationPending = true;
    auto handler = onStrand([this](std::error_code error, std::size_t written) { handleWriteRequest(error, written); });
    if (secure) {
        asio::async_write(*transport->sslStream, requestBuffer, std::move(handler));
    } else {
        asio::async_write(transport->socket, requestBuffer, std::move(handler));
    }
}

void Connection::handleWriteRequest(std::error_code error, std::size_t) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    operationPending = false;
    if (bailOutIfClosed(true)) return;
    if (error) {
        YV_LOG_ERROR(nullptr, "Failed to write request headers!");
        YV_LOG_ERROR(nullptr, "ERR_CODE=%d MESSAGE=%s", error.value(), error.message().c_str());
        fail(error);
        return;
    }
    if (bytesRead == 0) startTime = nowInMicroseconds();
    startRead();
}

void Connection::startRead() {
    // Each read fills a piece of its own, which then travels to the subscribers as it is.
    readPiece = std::make_shared<Piece>();
    operationPending = true;
    auto handler = onStrand([this](std::error_code error, std::size_t count) { handleReadContent(error, count); });
    if (secure) {
        transport->sslStream->async_read_some(asio::buffer(*readPiece), std::move(handler));
    } else {
        transport->socket.async_read_some(asio::buffer(*readPiece), std::move(handler));
    }
}

void Connection::handleReadContent(std::error_code error, std::size_t count) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    operationPending = false;
    if (bailOutIfClosed(true)) return;
    bytesRead += static_cast<uint32_t>(count);
    if (error && error != asio::error::eof) {
        YV_LOG_ERROR(nullptr, "Read content failed!");
        YV_LOG_ERROR(nullptr, "ERR_CODE=%d MESSAGE=%s", error.value(), error.message().c_str());
        fail(error);
        return;
    }
    if (count > 0) {
        std::shared_ptr<Piece> piece = std::move(readPiece);
        connectionDataEvent.invoke(this, std::move(piece), static_cast<unsigned int>(count));
        noticeDelivery();
        // The pieces wait on the main queue, which runs only as often as the application pumps it:
        // a fast origin must not fill the memory faster than the application takes them.
        if (++piecesUndelivered >= MaxPiecesUndelivered) {
            readPaused = true;
            return;
        }
        startRead();
        return;
    }
    if (!error) {
        startRead();
        return;
    }
    printProfileInfo();
    YV_LOG_DEBUG(this, "Connection completed ...");
    connectionCompletedEvent.invoke(this);
}

void Connection::noticeDelivery() {
    std::shared_ptr<AsyncQueue> mainQueue = Core::getInstance()->getMainQueue();
    if (!mainQueue) return;
    // Posted after the piece's delivery, so it runs once the subscribers have had the piece.
    mainQueue->queue([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || --self->piecesUndelivered != ResumeBelowPieces) return;
        asio::post(self->transport->strand, self->onStrand([connection = self.get()] { connection->resumeRead(); }));
    });
}

void Connection::resumeRead() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!readPaused || closed || finished || operationPending) return;
    readPaused = false;
    startRead();
}

void Connection::failOnException(const std::exception& exception) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The step that threw started nothing that will complete.
    operationPending = false;
    std::error_code error = std::make_error_code(std::errc::io_error);
    if (dynamic_cast<const std::bad_alloc*>(&exception)) error = std::make_error_code(std::errc::not_enough_memory);
    if (const auto* system = dynamic_cast<const std::system_error*>(&exception)) error = system->code();
    try {
        YV_LOG_ERROR(nullptr, "A step of connection %p failed: %s", static_cast<void*>(this), exception.what());
        if (closed) {
            closeResolverAndSocket();
        } else if (!finished) {
            fail(error);
        }
    } catch (const std::exception&) {
        // Even the report found no memory: the owner's timeout ends the exchange.
        finished = true;
    }
}

void Connection::fail(std::error_code error) {
    finished = true;
    connectionErrorEvent.invoke(this, error);
}

void Connection::printProfileInfo() {
    const double elapsed = static_cast<double>(nowInMicroseconds() - startTime);
    const double milliseconds = elapsed / 1000.0;
    const double rate = static_cast<double>(bytesRead) / milliseconds * 1000.0;
    finished = true;
    YV_LOG_DEBUG(this, "Transfered %d bytes in %fs (%f MB/s)", static_cast<int>(bytesRead), milliseconds / 1000.0,
                 rate / 1048576.0);
}

void Connection::clearEventSubscribers() {
    connectionCompletedEvent.clear();
    connectionDataEvent.clear();
    connectionErrorEvent.clear();
}

void Connection::closeTcpSocket(asio::ip::tcp::socket::lowest_layer_type& socket) {
    std::error_code error;
    socket.close(error);
    if (error) {
        YV_LOG_WARN(nullptr, "Error while CLOSING the socket for connection %p code = %d messsage = %s",
                    static_cast<void*>(this), error.value(), error.message().c_str());
    }
}

void Connection::closeResolverAndSocket() {
    if (tornDown) return;
    tornDown = true;
    transport->resolver.cancel();
    if (!secure) {
        std::error_code ignored;
        transport->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        closeTcpSocket(transport->socket);
        return;
    }
    auto& tcp = transport->sslStream->lowest_layer();
    // A close_notify cannot go out on a socket that is already shut down.
    if (!handshakeDone || socketShutDown) {
        closeTcpSocket(tcp);
        return;
    }
    transport->sslStream->async_shutdown(onStrand([this, &tcp](std::error_code error) {
        if (error && error != asio::error::operation_aborted) {
            YV_LOG_DEBUG(this, "Error while SHUTTING DOWN the socket for connection MSG=%s", error.message().c_str());
        }
        closeTcpSocket(tcp);
    }));
    // The close_notify has been handed to the socket; the peer's answer is not waited for.
    asio::post(transport->strand, onStrand([this, &tcp] { closeTcpSocket(tcp); }));
}

}  // namespace yv::core::network
