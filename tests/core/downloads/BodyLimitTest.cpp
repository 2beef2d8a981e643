/*
 * Checks how a download fails when a body is too large: a manifest beyond the parser's limit, a
 * chunk beyond what the store can hold, and a chunk without end that uses up the memory. Each test
 * serves its replies from an origin of its own and checks the reported error; the chunk tests then
 * let the origin answer normally and expect the same download to finish. The memory test runs in a
 * child process, which gets manifest address and database path through the environment, and the
 * parent afterwards opens the database the child has filled.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ChildProcess.h"
#include "ContentOrigin.h"
#include "DatabaseLimits.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/downloads/MediaDownloader.h"
#include "core/media/playlist/dash/DashParser.h"
#include "support/LoopbackOrigin.h"
#include "support/MainQueuePump.h"
#include "support/Sanitizers.h"

namespace yv::core::downloads {
namespace {

using std::chrono::seconds;
using test::LoopbackOrigin;
using test::OriginReply;

// A sanitizer reserves far more address space than the program uses, so a cap on it says nothing.
constexpr bool AddressSpaceMeansMemory = !test::kUnderSanitizer;

// One of the four segments that serveAudioTrack sets up; the tests replace the answer for this one
// and leave the others ordinary.
const char* const ChunkTarget = "/media/audio/a1/seg-2000.m4s";

void serveAudioTrack(LoopbackOrigin& origin, const std::string& body) {
    origin.serve("/media/manifest.mpd", test::RelativeManifest);
    for (const char* segment : {"init.mp4", "seg-0.m4s", "seg-2000.m4s", "seg-4000.m4s"}) {
        origin.serve(std::string("/media/audio/a1/") + segment, body);
    }
}

TEST(BodyLimit, AManifestLongerThanTheReaderTakesFailsWith302AsSoonAsThatIsKnown) {
    const auto limit = media::playlist::dash::DashParser::MaxTextBytes;
    // The first reply announces one byte too many and sends no body; the second gives no length
    // and sends 4096 bytes too many. Both stay open, so a downloader that waited for the end of
    // the body would miss the 20 second limit below.
    const struct {
        const char* name;
        OriginReply reply;
    } cases[] = {
        {"announced",
         OriginReply().send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(limit + 1) + "\r\n\r\n").stayOpen()},
        {"arriving", OriginReply().send("HTTP/1.0 200 OK\r\n\r\n").send(std::string(limit + 4096, ' ')).stayOpen()},
    };
    for (const auto& c : cases) {
        LoopbackOrigin origin;
        origin.serve("/huge.mpd", c.reply);
        test::TemporaryDirectory store;
        auto downloader = MediaDownloader::create(store.file("d.db"));
        test::DownloadEvents events(*downloader);
        downloader->downloadPlaylist(std::make_shared<utils::Url>(origin.url("/huge.mpd")));
        ASSERT_TRUE(test::pumpUntil([&] { return !events.retrievalFailures.empty(); }, seconds(20))) << c.name;
        EXPECT_EQ(events.retrievalFailures[0]->getErrorCode(), 302) << c.name;
        EXPECT_EQ(
            events.retrievalFailures[0]->getErrorDescription(),
            "The body of " + origin.url("/huge.mpd") + " is larger than the 33554432 bytes that a manifest may have")
            << c.name;
        EXPECT_EQ(downloader->getPlaylist(), nullptr) << c.name;
        // A single request shows that an oversized manifest is not asked for again.
        EXPECT_EQ(origin.requests().size(), 1u) << c.name;
    }
}

// The store's largest value is read from the database engine's limit as the file is opened; a
// chunk larger than it fails the download before a byte of it is stored, and a resume that meets a
// chunk the store can hold finishes.
TEST(BodyLimit, AChunkLargerThanTheStoreHoldsFailsTheDownloadAndStoresNothing) {
    // The limit is 1048576 bytes and the large body twice that. The expected message allows 1024
    // bytes less than the limit for one item, which is 1047552.
    const int lengthLimit = 1 << 20;
    const std::string large(2 << 20, 'L');
    const struct {
        const char* name;
        OriginReply reply;
    } cases[] = {
        {"announced", OriginReply::ok(large).stayOpen()},
        {"arriving", OriginReply().send("HTTP/1.0 200 OK\r\n\r\n").sendInPieces(large, 65536).stayOpen()},
    };
    for (const auto& c : cases) {
        // Has to exist before the downloader opens its database, because the limit is read at that
        // moment.
        const test::LengthLimitOfNextDatabases limit(lengthLimit);
        LoopbackOrigin origin;
        serveAudioTrack(origin, "small body");
        // Comes after serveAudioTrack, so that this reply takes the place of the small body for
        // the one chunk.
        origin.serve(ChunkTarget, c.reply);
        test::TemporaryDirectory store;
        const auto path = store.file("d.db");
        auto downloader = test::downloaderWithManifest(path, origin.url("/media/manifest.mpd"));
        test::DownloadEvents events(*downloader);
        test::downloadTracks(*downloader, {"a1"});
        ASSERT_EQ(events.failures.size(), 1u) << c.name;
        EXPECT_EQ(events.failures[0]->getErrorCode(), 401) << c.name;
        EXPECT_EQ(events.failures[0]->getErrorDescription(),
                  "The body of " + origin.url(ChunkTarget) + " is larger than the " +
                      std::to_string(lengthLimit - 1024) + " bytes that one stored item may have")
            << c.name;
        EXPECT_EQ(downloader->readChunk(origin.url(ChunkTarget)), nullptr) << c.name;
        EXPECT_FALSE(downloader->isDownloadFinished()) << c.name;

        // Exactly the largest size allowed, so the resume also checks that the boundary itself is
        // accepted.
        origin.serve(ChunkTarget, std::string(lengthLimit - 1024, 'S'));
        downloader->start();
        // A second failure ends the wait as well, so a resume that goes wrong is reported without
        // using up the 20 seconds.
        ASSERT_TRUE(test::pumpUntil([&] { return events.finished > 0 || events.failures.size() > 1; }, seconds(20)))
            << c.name;
        EXPECT_EQ(events.finished, 1) << c.name;
        const auto stored = downloader->readChunk(origin.url(ChunkTarget));
        ASSERT_NE(stored, nullptr) << c.name;
        EXPECT_EQ(stored->size(), static_cast<size_t>(lengthLimit - 1024)) << c.name;
    }
}

const char* const ManifestVariable = "YV_ENDLESS_MANIFEST";
const char* const DatabaseVariable = "YV_ENDLESS_DATABASE";

long long addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives the value in kB: "VmSize: 2048 kB" becomes 2097152 bytes. The
        // conversion skips the blanks before the number and stops at the unit. Without such a line
        // the result is -1.
        if (line.compare(0, 7, "VmSize:") == 0) return std::atoll(line.c_str() + 7) * 1024;
    }
    return -1;
}

// Runs in a process of its own, whose address space is capped a little above what it uses: the
// endless chunk runs the memory out, which must fail the download, not end the process.
TEST(BodyLimitChild, AnEndlessChunkUnderACappedAddressSpace) {
    const char* manifest = std::getenv(ManifestVariable);
    const char* path = std::getenv(DatabaseVariable);
    if (!manifest || !path) GTEST_SKIP() << "runs only as the child of an address-space test";
    // The manifest is fetched before the cap is set, so that the shortage strikes the chunks
    // alone.
    auto downloader = test::downloaderWithManifest(path, manifest);
    ASSERT_NE(downloader->getPlaylist(), nullptr);
    test::DownloadEvents events(*downloader);

    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &original), 0);
    rlimit capped = original;
    // Leaves 402653184 bytes above the present use. The soft limit alone is lowered, since a
    // process without privileges could not raise a lowered hard limit again.
    capped.rlim_cur = static_cast<rlim_t>(addressSpaceInUse() + (384ll << 20));
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &capped), 0);
    test::downloadTracks(*downloader, {"a1"});
    // Lifted before the checks and the resume, which need memory themselves.
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &original), 0);

    ASSERT_EQ(events.failures.size(), 1u);
    EXPECT_EQ(events.failures[0]->getErrorCode(), 203);
    EXPECT_NE(events.failures[0]->getErrorDescription().find("memory"), std::string::npos)
        << events.failures[0]->getErrorDescription();
    EXPECT_EQ(events.finished, 0);
    // The same downloader goes on after the failure, which shows that running out of memory left
    // it usable.
    downloader->start();
    ASSERT_TRUE(test::pumpUntil([&] { return events.finished > 0 || events.failures.size() > 1; }, seconds(20)));
    EXPECT_EQ(events.finished, 1);
}

TEST(BodyLimit, AnEndlessChunkThatRunsTheMemoryOutFailsCleanlyAndTheDownloadResumes) {
    if (!AddressSpaceMeansMemory) GTEST_SKIP() << "a sanitizer's reserved address space makes a cap on it meaningless";
    // Atomic because the origin answers on another thread while this one is blocked in waitpid.
    std::atomic<int> endlessAnswers{0};
    const std::string piece(1 << 20, 'e');
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == "/media/manifest.mpd") return test::OriginAnswer{200, test::RelativeManifest};
        test::OriginAnswer answer{200, test::generatedBody(target)};
        // The first three requests for the chunk get a body without end, later ones the ordinary
        // body. The child must therefore use up all three before it reports its one failure, and
        // its resume makes the fourth request.
        if (target == ChunkTarget && endlessAnswers < 3) {
            ++endlessAnswers;
            answer.body = piece;
            answer.endless = true;
        }
        return answer;
    });
    test::TemporaryDirectory store;
    const pid_t child = test::startTestChild("BodyLimitChild.*",
                                             {std::string(ManifestVariable) + "=" + origin.url("/media/manifest.mpd"),
                                              std::string(DatabaseVariable) + "=" + store.file("d.db")});
    ASSERT_GT(child, 0);
    int status = 0;
    // Waits for the child to end before the database is opened here, so the two processes don't
    // use the file at the same time.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // A child whose checks all passed exits with 0; one ended by a signal counts as -1 and fails
    // here too.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(endlessAnswers, 3);

    // A new downloader knows just what the file holds, so this shows that the finished state and
    // the chunk were stored and did not merely live in the child's memory.
    auto downloader = MediaDownloader::create(store.file("d.db"));
    EXPECT_TRUE(downloader->isDownloadFinished());
    const auto stored = downloader->readChunk(origin.url(ChunkTarget));
    ASSERT_NE(stored, nullptr);
    // generatedBody gives the same bytes for the same target, so any piece of the endless body
    // left in the stored chunk would show as a difference.
    EXPECT_EQ(std::string(stored->begin(), stored->end()), test::generatedBody(ChunkTarget));
}

}  // namespace
}  // namespace yv::core::downloads
