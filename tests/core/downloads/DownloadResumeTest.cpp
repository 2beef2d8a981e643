/*
 * Kills a downloading process again and again and checks that the database it leaves behind can be
 * resumed to a complete and correct download. The parent test serves the content and starts
 * children that run DownloadResumeChild, passing them the database path and the manifest URL
 * through environment variables. Each child judges from the database alone whether to begin or to
 * resume. At the end the parent compares the stored bodies with the origin's and bounds the number
 * of requests.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "ChildProcess.h"
#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/downloads/MediaDownloader.h"
#include "core/utils/Url.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using std::chrono::milliseconds;

const char* const DatabaseVariable = "YV_RESUME_DATABASE";
const char* const ManifestVariable = "YV_RESUME_MANIFEST";
const std::vector<std::string> Chosen = {"v1", "a1"};

/// Runs in a child process that the test below kills at random moments: downloads or resumes.
TEST(DownloadResumeChild, DownloadsOrResumesUntilFinished) {
    const char* path = std::getenv(DatabaseVariable);
    const char* manifest = std::getenv(ManifestVariable);
    if (!path || !manifest) GTEST_SKIP() << "runs only as the child of a resume test";
    auto downloader = MediaDownloader::create(path);
    // No playlist in the database means that no earlier child got as far as storing it, so the
    // manifest is fetched anew.
    if (!downloader->getPlaylist()) {
        downloader = test::downloaderWithManifest(path, manifest);
        ASSERT_NE(downloader->getPlaylist(), nullptr);
    }
    // A kill between the two downloadTrack calls leaves one track scheduled. The sizes then differ
    // (1 against 2), and both tracks are requested again instead of just starting the queue.
    if (downloader->getScheduledTracks().size() == Chosen.size()) {
        downloader->start();
    } else {
        for (const auto& id : Chosen) downloader->downloadTrack(test::trackWithId(*downloader, id));
    }
    ASSERT_TRUE(test::pumpUntil([&] { return downloader->isDownloadFinished(); }, std::chrono::seconds(30)));
}

pid_t startChild(const std::string& path, const std::string& manifest) {
    return test::startTestChild("DownloadResumeChild.*", {std::string(DatabaseVariable) + "=" + path,
                                                          std::string(ManifestVariable) + "=" + manifest});
}

TEST(DownloadResume, AKilledDownloadResumesFetchesOnlyWhatIsMissingAndEndsWithTheOriginsBytes) {
    std::string manifest = test::RelativeManifest;
    // In a DASH timeline r counts repeats, so r="59" stands for 60 segments. With the track's own
    // URL that makes the 61 items per track expected below.
    for (auto at = manifest.find("r=\"2\""); at != std::string::npos; at = manifest.find("r=\"2\"", at)) {
        manifest.replace(at, 5, "r=\"59\"");
    }
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == "/a/b/m.mpd") return test::OriginAnswer{200, manifest};
        // The delay stretches the download so that kills fall in the middle of it; the manifest is
        // answered without one.
        std::this_thread::sleep_for(milliseconds(4));
        return test::OriginAnswer{200, test::generatedBody(target)};
    });
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    // The seed differs from run to run and is put in the trace, so that a failure can be repeated
    // with the same delays.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::minstd_rand random(seed);

    int kills = 0;
    bool finished = false;
    for (int round = 0; round < 12 && !finished; ++round) {
        const pid_t child = startChild(path, origin.url("/a/b/m.mpd"));
        ASSERT_GT(child, 0);
        // The child lives for 30 to 229 ms before the signal.
        std::this_thread::sleep_for(milliseconds(30 + random() % 200));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended before the signal stays a zombie until waitpid, so the kill hits no
        // other process and the status still reads as a normal exit.
        finished = WIFEXITED(status);
        if (finished) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
        }
        if (WIFSIGNALED(status)) ++kills;
    }
    EXPECT_GT(kills, 0);
    // If all rounds ended in a kill, one last child runs undisturbed to the end.
    if (!finished) {
        const pid_t child = startChild(path, origin.url("/a/b/m.mpd"));
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last resume did not finish";
    }

    auto downloader = MediaDownloader::create(path);
    ASSERT_TRUE(downloader->isDownloadFinished());
    EXPECT_EQ(downloader->getDownloadedChunksCount(), 2 * 61);
    int requests = 0;
    for (const auto& track : downloader->getScheduledTracks()) {
        std::vector<std::string> texts{track->getUrl()};
        for (const auto& chunk : track->getChunks()) texts.push_back(chunk->getUrl());
        for (const auto& text : texts) {
            const auto key = downloader->composeFullOriginalUrlIfNeeded(text)->str();
            const auto target = utils::Url(key).request_target();
            const auto data = downloader->readChunk(key);
            ASSERT_NE(data, nullptr) << key;
            EXPECT_EQ(std::string(data->begin(), data->end()), test::generatedBody(target)) << key;
            // A kill can lose a given target's fetch once at most, so with 3 kills it may be
            // requested 4 times.
            EXPECT_LE(origin.requestsFor(target), 1 + kills) << target;
            requests += origin.requestsFor(target);
        }
    }
    // Each kill can cost at most the fetches that were running, five at a time.
    EXPECT_LE(requests, 2 * 61 + 5 * kills);
}

}  // namespace
}  // namespace yv::core::downloads
