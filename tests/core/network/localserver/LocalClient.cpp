/*
 * Gives the server tests a blocking TCP client that can tell one reply from the next on a kept
 * connection. Received bytes collect in pending; readReply cuts one whole reply off its front and
 * leaves the rest for the next call.
 */
#include "LocalClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>

namespace yv::test {

LocalClient::LocalClient(int port, const char* address) : descriptor(socket(AF_INET, SOCK_STREAM, 0)) {
    // Ten seconds without data make recv fail, which readSome reports in the same way as a closed
    // connection.
    timeval timeout{10, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = inet_addr(address);
    connected = ::connect(descriptor, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
}

LocalClient::~LocalClient() {
    close(descriptor);
}

void LocalClient::setReceiveBuffer(int size) {
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
}

// MSG_NOSIGNAL keeps a send to a connection the server has closed from ending the test process
// with SIGPIPE.
void LocalClient::send(const std::string& bytes) {
    ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::string LocalClient::readReply(bool afterHead) {
    size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        if (!readSome(pending)) return "";
    }
    size_t length = 0;
    const size_t lengthAt = pending.find("Content-Length: ");
    // The field counts only inside the first head, since a body or a later reply in pending may
    // hold the same text. The offset 16 is the length of "Content-Length: ".
    if (!afterHead && lengthAt != std::string::npos && lengthAt < headEnd) {
        length = std::strtoul(pending.c_str() + lengthAt + 16, nullptr, 10);
    }
    // With the blank line found at 200 and a length of 100, the reply takes 200 + 4 + 100 = 304
    // bytes.
    const size_t total = headEnd + 4 + length;
    while (pending.size() < total) {
        if (!readSome(pending)) return "";
    }
    std::string reply = pending.substr(0, total);
    pending.erase(0, total);
    return reply;
}

std::string LocalClient::readUntilClosed() {
    std::string all = pending;
    pending.clear();
    while (readSome(all)) {}
    return all;
}

bool LocalClient::closedByServer() {
    std::string rest;
    return pending.empty() && !readSome(rest) && rest.empty();
}

bool LocalClient::readSome(std::string& into) {
    char buffer[65536];
    const ssize_t count = recv(descriptor, buffer, sizeof(buffer), 0);
    if (count <= 0) return false;
    into.append(buffer, static_cast<size_t>(count));
    return true;
}

std::string getRequest(int port, const std::string& target, const std::string& moreFields) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + moreFields + "\r\n";
}

}  // namespace yv::test
