#include "BenchOrigin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace yv::bench {

namespace {

constexpr size_t LargestBody = 4u << 20;

bool sendAll(int socket, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

std::string manifest(int count) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" "
           "minBufferTime=\"PT2S\" type=\"static\">\n"
           "  <Period>\n"
           "    <AdaptationSet contentType=\"video\" mimeType=\"video/mp4\">\n"
           "      <SegmentTemplate timescale=\"1000\" initialization=\"$RepresentationID$/init.mp4\" "
           "media=\"$RepresentationID$/seg-$Time$.m4s\">\n"
           "        <SegmentTimeline><S t=\"0\" d=\"2000\" r=\"" +
           std::to_string(count - 2) +
           "\"/></SegmentTimeline>\n"
           "      </SegmentTemplate>\n"
           "      <Representation id=\"v1\" bandwidth=\"800000\" width=\"640\" height=\"360\"/>\n"
           "    </AdaptationSet>\n"
           "  </Period>\n"
           "</MPD>\n";
}

void answer(int socket, const std::vector<char>& body) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) return;
        head.append(buffer, static_cast<size_t>(count));
    }
    const auto firstBlank = head.find(' ');
    const auto secondBlank = head.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) return;
    const auto target = head.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    long size = 0;
    int millis = 0;
    int count = 0;
    if (std::sscanf(target.c_str(), "/b%ld-d%d-n%d/", &size, &millis, &count) != 3 || size < 0 || count < 2) {
        const char notFound[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        sendAll(socket, notFound, sizeof notFound - 1);
        return;
    }
    if (millis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    const auto endsWith = [&target](const std::string& end) {
        return target.size() >= end.size() && target.compare(target.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith("/endless")) {
        const char head[] = "HTTP/1.0 200 OK\r\n\r\n";
        if (!sendAll(socket, head, sizeof head - 1)) return;
        while (sendAll(socket, body.data(), body.size())) {}
        return;
    }
    const bool isManifest = endsWith("/manifest.mpd");
    const std::string text = isManifest ? manifest(count) : std::string();
    const size_t length = isManifest ? text.size() : static_cast<size_t>(size);
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    if (!sendAll(socket, reply.data(), reply.size())) return;
    if (isManifest) {
        sendAll(socket, text.data(), length);
        return;
    }
    // A body larger than the buffer is the buffer again and again.
    for (size_t sent = 0; sent < length;) {
        const size_t piece = std::min(length - sent, body.size());
        if (!sendAll(socket, body.data(), piece)) return;
        sent += piece;
    }
}

[[noreturn]] void serve(int listener) {
    std::vector<char> body(LargestBody);
    std::mt19937 generator(7);
    for (auto& byte : body) byte = static_cast<char>(generator());
    std::vector<std::thread> workers;
    for (int i = 0; i < BenchOrigin::Workers; ++i) {
        workers.emplace_back([listener, &body] {
            for (;;) {
                const int socket = ::accept(listener, nullptr, nullptr);
                if (socket < 0) continue;
                answer(socket, body);
                ::shutdown(socket, SHUT_WR);
                ::close(socket);
            }
        });
    }
    for (auto& worker : workers) worker.join();
    std::_Exit(0);
}

}  // namespace

BenchOrigin::BenchOrigin() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 256) != 0) {
        throw std::runtime_error("the origin cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listeningPort = ntohs(address.sin_port);
    const pid_t parent = ::getpid();
    child = ::fork();
    if (child < 0) throw std::runtime_error("the origin cannot fork");
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) std::_Exit(0);
        serve(listener);
    }
    ::close(listener);
}

BenchOrigin::~BenchOrigin() {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

std::string BenchOrigin::folder(long size, int millis, int count) {
    return "/b" + std::to_string(size) + "-d" + std::to_string(millis) + "-n" + std::to_string(count);
}

std::string BenchOrigin::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(listeningPort) + target;
}

}  // namespace yv::bench
