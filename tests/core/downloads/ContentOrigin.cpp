/*
 * Serves HTTP on a loopback port with plain sockets. The constructor binds the port and starts an
 * accepting thread, which gives each connection a thread of its own; that thread reads one request
 * head, records its target, asks the handler and sends the answer in the form that its fields
 * select. Waits for input are cut into short polls, so that the threads notice the stopping flag,
 * which stop() sets before it joins them. One mutex guards the recorded targets and the list of
 * connection threads.
 */
#include "ContentOrigin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "support/Files.h"

namespace yv::test {

namespace {

constexpr int PollMillis = 20;

// A set flag is noticed after one poll, about 20 ms, even on a silent socket. A connection closed
// by the peer also counts as readable; the recv that follows then returns 0 or less.
bool waitReadable(int socket, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, PollMillis);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

bool sendAll(int socket, const char* data, size_t size) {
    while (size > 0) {
        // send may take only a part, so the rest is offered again. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE, which would end the test process.
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

std::string generatedBody(const std::string& target) {
    std::string body;
    // Adds whole numbered lines until 3000 bytes are reached: for "/a" that gives 445 lines and
    // 3005 bytes.
    for (int i = 0; body.size() < 3000; ++i) body += target + "#" + std::to_string(i) + "\n";
    return body;
}

ContentOrigin::ContentOrigin(Handler answer) : handler(std::move(answer)) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        throw std::runtime_error("origin cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listeningPort = ntohs(address.sin_port);
    acceptor = std::thread([this] { acceptLoop(); });
}

ContentOrigin::~ContentOrigin() {
    stop();
}

std::string ContentOrigin::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(listeningPort) + target;
}

void ContentOrigin::stop() {
    // A second call, such as the destructor's after an explicit stop(), returns here.
    if (stopping.exchange(true)) return;
    acceptor.join();
    ::close(listener);
    // The threads are joined without the lock, since serve() takes it to record a target and a
    // join under it could deadlock. The acceptor has ended, so no thread can be added after the
    // swap.
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> guard(lock);
        running.swap(connections);
    }
    for (auto& connection : running) connection.join();
}

int ContentOrigin::requestsFor(const std::string& target) const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(std::count(received.begin(), received.end(), target));
}

std::vector<std::string> ContentOrigin::requests() const {
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

void ContentOrigin::acceptLoop() {
    while (waitReadable(listener, stopping)) {
        const int socket = ::accept(listener, nullptr, nullptr);
        if (socket < 0) continue;
        std::lock_guard<std::mutex> guard(lock);
        connections.emplace_back([this, socket] { serve(socket); });
    }
}

void ContentOrigin::serve(int socket) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && waitReadable(socket, stopping)) {
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        head.append(buffer, static_cast<size_t>(count));
    }
    // In "GET /a/b HTTP/1.1" the blanks are at 3 and 8, so the target is the 4 characters from
    // position 4.
    const auto firstBlank = head.find(' ');
    const auto secondBlank = head.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) {
        ::close(socket);
        return;
    }
    const auto target = head.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    {
        std::lock_guard<std::mutex> guard(lock);
        received.push_back(target);
    }
    // Runs without the lock, so that handlers can run in parallel and may ask the origin for its
    // recorded requests.
    const auto answer = handler(target);
    if (answer.silent) {
        while (waitReadable(socket, stopping)) {
            if (::recv(socket, buffer, sizeof buffer, 0) <= 0) break;
        }
        ::close(socket);
        return;
    }
    if (answer.endless) {
        const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
        bool open = sendAll(socket, head.data(), head.size());
        while (open && !stopping) open = sendAll(socket, answer.body.data(), answer.body.size());
        ::close(socket);
        return;
    }
    // Content-Length gives the full size even when truncateAt cuts the body: 3000 bytes cut at
    // 1000 are announced as 3000, so the client can tell that some are missing.
    const std::string reply = "HTTP/1.0 " + std::to_string(answer.status) + (answer.status < 400 ? " OK" : " Failed") +
                              "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n" + answer.fields +
                              "\r\n";
    sendAll(socket, reply.data(), reply.size());
    const size_t bodyBytes =
        answer.truncateAt < 0 ? answer.body.size() : std::min(answer.body.size(), size_t(answer.truncateAt));
    sendAll(socket, answer.body.data(), bodyBytes);
    ::shutdown(socket, SHUT_WR);
    ::close(socket);
}

OriginAnswer answerFromFolder(const std::string& folder, const std::string& manifest, const std::string& target) {
    const std::string prefix = "/media/";
    // Tested before the folder, so a manifest.mpd in the folder is not the one served.
    if (target == prefix + "manifest.mpd") return OriginAnswer{200, manifest};
    if (target.compare(0, prefix.size(), prefix) != 0) return OriginAnswer{404, ""};
    const auto bytes = readWholeFile((std::filesystem::path(folder) / target.substr(prefix.size())).string());
    if (!bytes) return OriginAnswer{404, ""};
    return OriginAnswer{200, *bytes};
}

}  // namespace yv::test
