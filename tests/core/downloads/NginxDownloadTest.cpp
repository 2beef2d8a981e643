#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/downloads/LocalContentServer.h"
#include "core/network/TrustStore.h"
#include "core/utils/Url.h"
#include "support/TestCertificates.h"

namespace yv::core::downloads {
namespace {

const char* const NginxBinary = "/usr/sbin/nginx";

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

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

/// nginx in the foreground, as this user, serving one directory over TLS on 127.0.0.1.
class Nginx {
public:
    Nginx(const test::TemporaryDirectory& root, const test::TlsIdentity& identity) : port(unusedPort()) {
        writeFile(root.file("tls/server.pem"), identity.certificatePem);
        writeFile(root.file("tls/server.key"), identity.keyPem);
        const std::string temp = root.file("nginx-temp");
        std::filesystem::create_directories(temp);
        writeFile(root.file("nginx.conf"),
                  "daemon off; master_process off; worker_processes 1;\n"
                  "pid " +
                      root.file("nginx.pid") + ";\nerror_log " + root.file("error.log") +
                      ";\n"
                      "events { worker_connections 64; }\n"
                      "http {\n access_log off;\n"
                      " client_body_temp_path " +
                      temp + "/body; proxy_temp_path " + temp +
                      "/proxy;\n"
                      " fastcgi_temp_path " +
                      temp + "/fastcgi; uwsgi_temp_path " + temp +
                      "/uwsgi;\n"
                      " scgi_temp_path " +
                      temp +
                      "/scgi;\n"
                      " server {\n  listen 127.0.0.1:" +
                      std::to_string(port) +
                      " ssl;\n"
                      "  ssl_certificate " +
                      root.file("tls/server.pem") +
                      ";\n"
                      "  ssl_certificate_key " +
                      root.file("tls/server.key") +
                      ";\n"
                      "  root " +
                      root.file("www") + ";\n }\n}\n");
        const std::string config = root.file("nginx.conf");
        const std::string errorLog = root.file("error.log");
        pid = fork();
        if (pid == 0) {
            execl(NginxBinary, "nginx", "-e", errorLog.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!accepts(port) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Nginx() { stop(); }

    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    const int port;

private:
    pid_t pid = -1;
};

TEST(HttpsDownload, DownloadsFromARealNginxOverTlsAndServesItOffline) {
    if (access(NginxBinary, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
    test::TemporaryDirectory root;
    writeFile(root.file("www/media/manifest.mpd"), test::RelativeManifest);
    const std::vector<std::string> chosen = {"video/v1", "audio/a1"};
    for (const auto& base : chosen) {
        writeFile(root.file("www/media/" + base + "/init.mp4"), "init of " + base);
        for (const char* time : {"0", "2000", "4000"}) {
            writeFile(root.file("www/media/" + base + "/seg-" + time + ".m4s"), base + " at " + time);
        }
    }
    test::TestCertificateAuthority authority("nginx test authority");
    network::TrustStore::addCertificates(authority.writeCertificateFile());
    Nginx nginx(root, authority.issue("IP:127.0.0.1"));
    ASSERT_TRUE(accepts(nginx.port)) << "nginx did not start";

    const std::string path = root.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(
            path, "https://127.0.0.1:" + std::to_string(nginx.port) + "/media/manifest.mpd");
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::downloadTracks(*downloader, {"v1", "a1"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    nginx.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    const int localPort = std::stoi(utils::Url(server->getLocalUrl()).port());
    EXPECT_EQ(test::httpGet(localPort, "/media/video/v1/seg-2000.m4s").body, "video/v1 at 2000");
    EXPECT_EQ(test::httpGet(localPort, "/media/audio/a1/init.mp4").body, "init of audio/a1");
    server->stop();
}

}  // namespace
}  // namespace yv::core::downloads
