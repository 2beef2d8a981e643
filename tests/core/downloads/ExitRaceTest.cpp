#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/downloads/MediaDownloader.h"

namespace yv::core::downloads {
namespace {

const char* const ManifestVariable = "YV_EXIT_RACE_MANIFEST";
const char* const DirectoryVariable = "YV_EXIT_RACE_DIRECTORY";
const char* const SeedVariable = "YV_EXIT_RACE_SEED";

// Exits while a thread of its own keeps starting downloads, as an application may when it ends.
TEST(ExitRaceChild, ExitsWhileAThreadStartsDownloads) {
    const char* manifest = std::getenv(ManifestVariable);
    const char* directory = std::getenv(DirectoryVariable);
    const char* seed = std::getenv(SeedVariable);
    if (!manifest || !directory || !seed) GTEST_SKIP() << "runs only as the child of an exit test";
    static std::atomic<int> started{0};
    std::thread([url = std::string(manifest), folder = std::string(directory)] {
        for (int i = 0;; ++i) {
            auto downloader = MediaDownloader::create(folder + "/" + std::to_string(i % 4) + ".db");
            downloader->downloadPlaylist(std::make_shared<utils::Url>(url));
            ++started;
        }
    }).detach();
    while (started < 3) std::this_thread::yield();
    std::mt19937 random(static_cast<unsigned>(std::atoi(seed)));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    std::exit(0);
}

// Each run exits at another moment of the thread's work; an exit that destroys what the thread
// still uses ends by a signal now and then (in about a third of the runs before it was mended).
TEST(ExitRace, AProcessThatExitsWhileAThreadStartsDownloadsEndsCleanly) {
    constexpr int Runs = 30;
    test::ContentOrigin origin([](const std::string&) { return test::OriginAnswer{200, test::RelativeManifest}; });
    test::TemporaryDirectory directory;
    int clean = 0;
    std::string failures;
    for (int run = 0; run < Runs; ++run) {
        const pid_t child =
            test::startTestChild("ExitRaceChild.*", {std::string(ManifestVariable) + "=" + origin.url("/m.mpd"),
                                                     std::string(DirectoryVariable) + "=" + directory.file(""),
                                                     std::string(SeedVariable) + "=" + std::to_string(run)});
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            ++clean;
        } else {
            failures += " run " + std::to_string(run) + ": " +
                        (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                             : "exit " + std::to_string(WEXITSTATUS(status)));
        }
    }
    EXPECT_EQ(clean, Runs) << failures;
}

}  // namespace
}  // namespace yv::core::downloads
