/*
 * Runs nginx as a child process for the lifetime of an object. The constructor picks a port,
 * writes a configuration into the given directory, forks, and waits until the port accepts
 * connections or ten seconds have passed. It returns in either case, so a caller must ask
 * running() before relying on the server. The pid ties the methods together: it is positive while
 * there is a child to stop, and -1 after stop().
 */
#include "NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace yv::test {

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before nginx is started to read it.
    std::ofstream(path, std::ios::binary) << text;
}

// Binds to port 0, for which the system picks a free port, and reads the choice back with
// getsockname. The socket is closed again so that nginx can bind the port itself.
int unusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Makes a TCP connection and drops it. No TLS handshake takes place, so the probe works the same
// for both kinds of server.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

const char* const NginxServer::Binary = "/usr/sbin/nginx";

NginxServer::NginxServer(const TemporaryDirectory& root) : NginxServer(root, nullptr) {}

NginxServer::NginxServer(const TemporaryDirectory& root, const TlsIdentity& identity) : NginxServer(root, &identity) {}

// Both public constructors end here; a null identity means plain HTTP.
NginxServer::NginxServer(const TemporaryDirectory& root, const TlsIdentity* identity)
    : port(unusedPort()), tls(identity != nullptr) {
    const std::string temp = root.file("nginx-temp");
    std::filesystem::create_directories(temp);
    std::filesystem::create_directories(root.file("www"));
    std::ostringstream config;
    // Without a daemon or a master process, the forked child is itself the server, so signalling
    // and waiting for pid is enough to end it.
    config << "daemon off; master_process off; worker_processes 1;\n"
           << "pid " << root.file("nginx.pid") << "; error_log " << root.file("error.log") << ";\n"
           << "events { worker_connections 64; }\n"
           << "http {\n access_log off;\n";
    // nginx's built-in locations for these folders may not be writable by an ordinary user.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config << " " << kind << "_temp_path " << temp << "/" << kind << ";\n";
    }
    config << " server {\n  listen 127.0.0.1:" << port;
    if (identity) {
        writeFile(root.file("tls/server.pem"), identity->certificatePem);
        writeFile(root.file("tls/server.key"), identity->keyPem);
        // The listen directive is still open here, so " ssl" becomes its last parameter. The final
        // directive of either branch is left without its semicolon, which the next write supplies.
        config << " ssl;\n  ssl_certificate " << root.file("tls/server.pem") << ";\n  ssl_certificate_key "
               << root.file("tls/server.key");
    }
    config << ";\n  root " << root.file("www") << ";\n }\n}\n";
    writeFile(root.file("nginx.conf"), config.str());
    const std::string configFile = root.file("nginx.conf");
    const std::string errorLog = root.file("error.log");
    pid = fork();
    if (pid == 0) {
        execl(Binary, "nginx", "-e", errorLog.c_str(), "-c", configFile.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child without running the exit handlers it
        // inherited from the test process.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts(port) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

NginxServer::~NginxServer() {
    stop();
}

bool NginxServer::installed() {
    return access(Binary, X_OK) == 0;
}

bool NginxServer::running() const {
    return pid > 0 && accepts(port);
}

std::string NginxServer::url(const std::string& target) const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + target;
}

void NginxServer::stop() {
    // Makes repeated calls harmless, as when the destructor follows an explicit stop(). It also
    // keeps -1 away from kill, which would signal every process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Blocks until nginx has exited, so its port no longer answers when stop() returns, and no
    // zombie is left.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace yv::test
