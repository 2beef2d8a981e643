/*
 * Times one GET over loopback: sendGet() connects through connectLoopback() and sends the request,
 * then probe() receives until the body reaches the announced length. Failures surface as -1 from
 * the two socket functions and as an unset complete flag from probe().
 */
#include "HttpProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace yv::bench {

Probe probe(int port, const std::string& target) {
    using Clock = std::chrono::steady_clock;
    Probe result;
    const auto start = Clock::now();
    const auto since = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const int socket = sendGet(port, target);
    if (socket < 0) return result;
    std::vector<char> buffer(1 << 16);
    std::string head;
    long long length = -1;
    bool first = true;
    for (;;) {
        const ssize_t count = ::recv(socket, buffer.data(), buffer.size(), 0);
        // The peer's close or an error ends the loop; length is then still -1 or above the bytes
        // counted, so complete stays false.
        if (count <= 0) break;
        if (first) {
            result.firstByteSeconds = since();
            first = false;
        }
        // A length of -1 means the head is still arriving, perhaps split over several reads.
        if (length < 0) {
            head.append(buffer.data(), static_cast<size_t>(count));
            const auto end = head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const auto field = head.find("Content-Length: ");
            // 16 skips the field's name, colon and space. Without the field length becomes 0,
            // which ends the loop below.
            length = field != std::string::npos && field < end ? std::atoll(head.c_str() + field + 16) : 0;
            // Body bytes that came along with the head count too: 100 bytes held with the blank
            // line found at 56 leave 40.
            result.bytes = static_cast<long long>(head.size() - end - 4);
        } else {
            result.bytes += count;
        }
        if (result.bytes >= length) break;
    }
    result.seconds = since();
    ::close(socket);
    result.complete = length > 0 && result.bytes == length;
    return result;
}

int connectLoopback(int port, int receiveBufferBytes) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) return -1;
    // Set before the connection, so that the window it announces is this small from the start.
    if (receiveBufferBytes > 0) {
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

int sendGet(int port, const std::string& target, int receiveBufferBytes) {
    const int socket = connectLoopback(port, receiveBufferBytes);
    if (socket < 0) return -1;
    // Nothing here asks the server to close the connection, so a reader has to stop by
    // Content-Length instead of waiting for the stream's end.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    return socket;
}

}  // namespace yv::bench
