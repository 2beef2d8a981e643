// The two costs of networking that matter per chunk:
//
// - A TLS context with the shared trust store, after the first, against a context alone: the default
//   certificate locations are read once per process, not once per connection.
// - The local server's throughput for one large reply against a plain socket that sends the same
//   bytes as fast as its socket takes them, both read by the same client over loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio/ssl/context.hpp>

#include "Figure.h"
#include "HttpProbe.h"
#include "core/Log.h"
#include "core/network/TrustStore.h"
#include "core/network/localserver/LocalHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using yv::bench::printFigure;

constexpr size_t BodySize = 8u << 20;
constexpr int Contexts = 200;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool compareTrust() {
    double first = 0;
    double shared = 0;
    double alone = 0;
    first = secondsOf([] {
        asio::ssl::context context(asio::ssl::context::sslv23_client);
        yv::core::network::TrustStore::useIn(context);
    });
    // Alternated, so that both sides meet the same state of the allocator and the caches.
    for (int i = 0; i < Contexts; ++i) {
        alone += secondsOf([] { asio::ssl::context context(asio::ssl::context::sslv23_client); });
        shared += secondsOf([] {
            asio::ssl::context context(asio::ssl::context::sslv23_client);
            yv::core::network::TrustStore::useIn(context);
        });
    }
    yv::bench::printInformation("network.tls.firstContextWithTrustStore", first * 1e3, "ms");
    return printFigure(
        {"network.tls.contextWithSharedStore.vsAlone", shared / Contexts * 1e3, alone / Contexts * 1e3, "ms", 1.5});
}

class FixedBody : public yv::core::network::IOProvider {
public:
    explicit FixedBody(std::shared_ptr<std::vector<char>> body) : body(std::move(body)) {}
    std::shared_ptr<std::vector<char>> getData(std::string, yv::core::network::HttpHeaderRange) override {
        return body;
    }

private:
    std::shared_ptr<std::vector<char>> body;
};

/// Serves one request on a plain socket: the same head and body as the local server, each send
/// offering all that is left.
void servePlainly(int listener, const std::vector<char>& reply) {
    const int socket = ::accept(listener, nullptr, nullptr);
    if (socket < 0) return;
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        head.append(buffer, static_cast<size_t>(count));
    }
    size_t sent = 0;
    while (sent < reply.size()) {
        const size_t length = reply.size() - sent;
        const ssize_t result = ::send(socket, reply.data() + sent, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (result > 0) {
            sent += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
        pollfd writable{socket, POLLOUT, 0};
        ::poll(&writable, 1, 100);
    }
    ::close(socket);
}

double plainSeconds(const std::vector<char>& body) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    std::vector<char> reply(head.begin(), head.end());
    reply.insert(reply.end(), body.begin(), body.end());
    std::thread server([&] { servePlainly(listener, reply); });
    const auto fetched = yv::bench::probe(ntohs(address.sin_port), "/body");
    server.join();
    ::close(listener);
    return fetched.complete ? fetched.seconds : 1e30;
}

bool compareThroughput() {
    auto body = std::make_shared<std::vector<char>>(BodySize, 'x');
    auto server = yv::core::network::LocalHttpServer::create(std::make_shared<FixedBody>(body));
    if (!server->start()) {
        std::fprintf(stderr, "the local server does not start\n");
        return false;
    }
    double ours = 1e30;
    double plain = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto fetched = yv::bench::probe(server->getPort(), "/body");
        if (fetched.complete) ours = std::min(ours, fetched.seconds);
        plain = std::min(plain, plainSeconds(*body));
    }
    server->stop();
    return printFigure(
        {"localServer.throughput.vsPlainSocket", BodySize / ours / 1e6, BodySize / plain / 1e6, "MB/s", 0.5, true});
}

}  // namespace

int main() {
    bool met = compareTrust();
    met &= compareThroughput();
    return met ? 0 : 2;
}
