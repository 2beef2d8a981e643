/*
 * Downloads two tracks over TLS from an nginx process into a database, stops nginx, and reads the
 * content back through a local server opened on the same database. The order carries the proof:
 * with nginx gone, the bodies compared at the end can come only from what was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "NginxServer.h"
#include "core/downloads/LocalContentServer.h"
#include "core/network/TrustStore.h"
#include "core/utils/Url.h"
#include "support/TestCertificates.h"

namespace yv::core::downloads {
namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(HttpsDownload, DownloadsFromARealNginxOverTlsAndServesItOffline) {
    // Machines without nginx report the test as skipped, not failed.
    if (!test::NginxServer::installed()) GTEST_SKIP() << "nginx is not installed";
    test::TemporaryDirectory root;
    writeFile(root.file("www/media/manifest.mpd"), test::RelativeManifest);
    const std::vector<std::string> chosen = {"video/v1", "audio/a1"};
    for (const auto& base : chosen) {
        writeFile(root.file("www/media/" + base + "/init.mp4"), "init of " + base);
        for (const char* time : {"0", "2000", "4000"}) {
            // Each file's text names its own track and time, as in "video/v1 at 2000", so a
            // segment stored or served under the wrong address shows up in the comparison.
            writeFile(root.file("www/media/" + base + "/seg-" + time + ".m4s"), base + " at " + time);
        }
    }
    test::TestCertificateAuthority authority("nginx test authority");
    network::TrustStore::addCertificates(authority.writeCertificateFile());
    // Declared after root, so it is destroyed first and nginx has exited before the directory
    // goes.
    test::NginxServer nginx(root, authority.issue("IP:127.0.0.1"));
    ASSERT_TRUE(nginx.running()) << "nginx did not start";

    const std::string path = root.file("download.db");
    {
        // The inner scope lets go of this downloader before LocalContentServer opens the same
        // database file.
        auto downloader = test::downloaderWithManifest(path, nginx.url("/media/manifest.mpd"));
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
