#include "support/LoopbackOrigin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <stdexcept>

namespace yv::test {

namespace {

constexpr size_t kMaxHead = 64 * 1024;
constexpr int kQuietPollMillis = 20;

std::string requestTarget(const std::string& head) {
    const size_t start = head.find(' ');
    if (start == std::string::npos) return "";
    const size_t end = head.find(' ', start + 1);
    return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

bool headEnded(const std::string& head) {
    return head.find("\r\n\r\n") != std::string::npos || head.find("\n\n") != std::string::npos;
}

}  // namespace

// One accepted connection, plain or TLS, used by its own thread only.
struct LoopbackOrigin::Channel {
    int descriptor = -1;
    SSL* ssl = nullptr;

    ~Channel() {
        if (ssl) SSL_free(ssl);
    }

    long read(char* buffer, size_t size) {
        if (ssl) return SSL_read(ssl, buffer, static_cast<int>(size));
        ssize_t result;
        do {
            result = recv(descriptor, buffer, size, 0);
        } while (result < 0 && errno == EINTR);
        return static_cast<long>(result);
    }

    bool write(const std::string& bytes) {
        size_t written = 0;
        while (written < bytes.size()) {
            long result;
            if (ssl) {
                result = SSL_write(ssl, bytes.data() + written, static_cast<int>(bytes.size() - written));
            } else {
                result = send(descriptor, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
                if (result < 0 && errno == EINTR) continue;
            }
            if (result <= 0) return false;
            written += static_cast<size_t>(result);
        }
        return true;
    }
};

LoopbackOrigin::LoopbackOrigin() {
    start();
}

LoopbackOrigin::LoopbackOrigin(const TlsIdentity& identity) {
    tls.reset(SSL_CTX_new(TLS_server_method()));
    BIO* certificate =
        BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
    BIO* key = BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size()));
    X509* x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    const bool loaded = x509 && privateKey && SSL_CTX_use_certificate(tls.get(), x509) == 1 &&
                        SSL_CTX_use_PrivateKey(tls.get(), privateKey) == 1;
    X509_free(x509);
    EVP_PKEY_free(privateKey);
    BIO_free(certificate);
    BIO_free(key);
    if (!loaded) throw std::runtime_error("the origin's TLS identity could not be loaded");
    start();
}

void LoopbackOrigin::start() {
    // The TLS layer writes without MSG_NOSIGNAL; a client that went away must not end the test.
    signal(SIGPIPE, SIG_IGN);
    listeningDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listeningDescriptor < 0 || bind(listeningDescriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listeningDescriptor, 128) != 0 ||
        getsockname(listeningDescriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the origin could not listen");
    }
    listeningPort = ntohs(address.sin_port);
    acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackOrigin::~LoopbackOrigin() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        for (int descriptor : liveDescriptors) shutdown(descriptor, SHUT_RDWR);
    }
    changed.notify_all();
    shutdown(listeningDescriptor, SHUT_RDWR);
    acceptor.join();
    close(listeningDescriptor);
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(lock);
        threads.swap(connectionThreads);
    }
    for (auto& thread : threads) thread.join();
}

std::string LoopbackOrigin::url(const std::string& path) const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(listeningPort) + path;
}

void LoopbackOrigin::serve(const std::string& path, const std::string& body) {
    serve(path, OriginReply::ok(body));
}

void LoopbackOrigin::serve(const std::string& path, const OriginReply& reply) {
    std::lock_guard<std::mutex> guard(lock);
    replies[path] = reply;
}

void LoopbackOrigin::enqueue(OriginReply reply) {
    std::lock_guard<std::mutex> guard(lock);
    queued.push_back(std::move(reply));
}

std::vector<std::string> LoopbackOrigin::requests() const {
    std::lock_guard<std::mutex> guard(lock);
    return receivedHeads;
}

std::vector<std::string> LoopbackOrigin::serverNames() const {
    std::lock_guard<std::mutex> guard(lock);
    return receivedServerNames;
}

size_t LoopbackOrigin::openConnections() const {
    std::lock_guard<std::mutex> guard(lock);
    return open;
}

bool LoopbackOrigin::waitUntil(const std::function<bool(const LoopbackOrigin&)>& condition,
                               std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition(*this)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::milliseconds(5));
    }
    return true;
}

void LoopbackOrigin::acceptLoop() {
    for (;;) {
        const int descriptor = accept(listeningDescriptor, nullptr, nullptr);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::lock_guard<std::mutex> guard(lock);
        if (stopping) {
            close(descriptor);
            return;
        }
        ++open;
        liveDescriptors.push_back(descriptor);
        connectionThreads.emplace_back([this, descriptor] { serveConnection(descriptor); });
    }
}

void LoopbackOrigin::serveConnection(int descriptor) {
    int on = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    Channel channel;
    channel.descriptor = descriptor;
    bool handshakeOk = true;
    if (tls) {
        channel.ssl = SSL_new(tls.get());
        SSL_set_fd(channel.ssl, descriptor);
        handshakeOk = SSL_accept(channel.ssl) == 1;
        ERR_clear_error();
        const char* name = SSL_get_servername(channel.ssl, TLSEXT_NAMETYPE_host_name);
        std::lock_guard<std::mutex> guard(lock);
        receivedServerNames.push_back(name ? name : "");
    }
    std::string head;
    if (handshakeOk && readRequestHead(channel, head)) {
        {
            std::lock_guard<std::mutex> guard(lock);
            receivedHeads.push_back(head);
        }
        changed.notify_all();
        play(channel, replyFor(head));
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        liveDescriptors.erase(std::find(liveDescriptors.begin(), liveDescriptors.end(), descriptor));
        --open;
    }
    close(descriptor);
    changed.notify_all();
}

bool LoopbackOrigin::readRequestHead(Channel& channel, std::string& head) {
    char buffer[4096];
    while (!headEnded(head) && head.size() < kMaxHead) {
        const long count = channel.read(buffer, sizeof(buffer));
        if (count <= 0) return !head.empty();
        head.append(buffer, static_cast<size_t>(count));
    }
    return true;
}

OriginReply LoopbackOrigin::replyFor(const std::string& head) {
    std::lock_guard<std::mutex> guard(lock);
    if (!queued.empty()) {
        OriginReply reply = std::move(queued.front());
        queued.pop_front();
        return reply;
    }
    const auto found = replies.find(requestTarget(head));
    if (found != replies.end()) return found->second;
    return OriginReply::status("404 Not Found");
}

bool LoopbackOrigin::waitForStop(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, duration, [this] { return stopping.load(); });
}

void LoopbackOrigin::play(Channel& channel, const OriginReply& reply) {
    bool closeNotify = true;
    for (const OriginReply::Step& step : reply.steps()) {
        switch (step.kind) {
            case OriginReply::Kind::Send:
                if (!channel.write(step.bytes)) return;
                break;
            case OriginReply::Kind::Pause:
                if (waitForStop(step.duration)) return;
                break;
            case OriginReply::Kind::SessionTickets:
                // Each ticket is a whole record that the client's TLS layer reads and keeps to itself.
                // Once the connection has failed the TLS layer accepts tickets without sending them.
                while (channel.ssl && !stopping) {
                    const uint64_t before = BIO_number_written(SSL_get_wbio(channel.ssl));
                    if (SSL_new_session_ticket(channel.ssl) != 1 || SSL_do_handshake(channel.ssl) != 1) return;
                    if (BIO_number_written(SSL_get_wbio(channel.ssl)) == before) return;
                }
                [[fallthrough]];
            case OriginReply::Kind::StayOpen:
                // Quiet until the client closes (a read sees the end) or the origin stops.
                while (!stopping) {
                    pollfd readable{channel.descriptor, POLLIN, 0};
                    if (poll(&readable, 1, kQuietPollMillis) > 0) {
                        char ignored[256];
                        if (recv(channel.descriptor, ignored, sizeof(ignored), MSG_PEEK) <= 0) return;
                        if (channel.read(ignored, sizeof(ignored)) <= 0) return;
                    }
                }
                return;
            case OriginReply::Kind::Reset: {
                linger abortive{1, 0};
                setsockopt(channel.descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
                return;
            }
            case OriginReply::Kind::CloseWithoutCloseNotify:
                closeNotify = false;
                break;
        }
    }
    if (channel.ssl && closeNotify) SSL_shutdown(channel.ssl);
}

}  // namespace yv::test
