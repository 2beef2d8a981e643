#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Core.h"
#include "core/Log.h"
#include "core/network/NetworkRequest.h"
#include "core/utils/Url.h"

using yv::core::network::NetworkRequest;
using yv::core::utils::Url;

namespace {

// One listening socket on 127.0.0.1 for the whole run; each input is one reply on one connection.
int listener(int& port) {
    static int fd = -1;
    static int boundPort = 0;
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 16);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        boundPort = ntohs(address.sin_port);
    }
    port = boundPort;
    return fd;
}

// Sends the reply in pieces whose size the first byte chooses, so the head is split in many ways.
void sendInPieces(int client, const uint8_t* data, size_t size) {
    const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = send(client, data + sent, std::min(piece, size - sent), MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

// Whatever the server sends, the request ends in exactly one of its events.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    *_YVVantrelMacroLoggerLevel = 0;
    int port = 0;
    const int fd = listener(port);
    auto url = std::make_shared<Url>("http://127.0.0.1:" + std::to_string(port) + "/x?y=1");
    auto request = std::make_unique<NetworkRequest>(url);
    int outcomes = 0;
    request->requestFinishedEvent += [&](NetworkRequest*) { ++outcomes; };
    request->requestFailedEvent += [&](NetworkRequest*, yv::Error::Ptr) { ++outcomes; };
    request->execute();

    const int client = accept(fd, nullptr, nullptr);
    if (client >= 0) {
        sendInPieces(client, data, size);
        close(client);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (outcomes == 0 && std::chrono::steady_clock::now() < deadline) {
        yv::Core::getInstance()->processMessages();
    }
    if (outcomes != 1) __builtin_trap();
    request.reset();
    yv::Core::getInstance()->processMessages();
    return 0;
}
