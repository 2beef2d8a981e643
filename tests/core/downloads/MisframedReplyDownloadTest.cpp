/*
 * Downloads track a1 from a loopback server on which one of its four files, seg-2000.m4s, gets a
 * misframed reply, once for each kind of misframing. Every case builds its own server, store and
 * downloader, so its counts start at zero. The outcome is then checked from three sides: the
 * events raised, what can be read back for the chunk, and the requests the server received.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/downloads/MediaDownloader.h"
#include "support/LoopbackOrigin.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using test::LoopbackOrigin;
using test::OriginReply;

// A chunk whose reply carries bytes that are not its body must neither be stored nor let the download
// finish: the fetcher tries it three times, and the download then fails once.
TEST(MisframedReplyDownload, FailsOnceAndStoresNothingForAChunkWithBytesBesideItsBody) {
    const std::string body(4008, 'c');
    const struct {
        const char* name;
        OriginReply reply;
    } cases[] = {
        {"17 bytes past the Content-Length",
         OriginReply().send("HTTP/1.1 200 OK\r\nContent-Length: 4008\r\n\r\n" + body + "0\r\n\r\nGARBAGE-BYTE")},
        {"chunked framing",
         OriginReply().send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfa8\r\n" + body + "\r\n0\r\n\r\n")},
    };
    for (const auto& c : cases) {
        LoopbackOrigin origin;
        origin.serve("/media/manifest.mpd", test::RelativeManifest);
        // These three get the same body without a misframed reply, so a failure can be put down to
        // seg-2000.m4s.
        for (const char* segment : {"init.mp4", "seg-0.m4s", "seg-4000.m4s"}) {
            origin.serve(std::string("/media/audio/a1/") + segment, body);
        }
        const std::string misframed = "/media/audio/a1/seg-2000.m4s";
        origin.serve(misframed, c.reply);

        test::TemporaryDirectory store;
        auto downloader = test::downloaderWithManifest(store.file("download.db"), origin.url("/media/manifest.mpd"));
        test::DownloadEvents events(*downloader);
        test::downloadTracks(*downloader, {"a1"});
        // Gives further events 50 ms to arrive, so that a second failure would be counted below.
        test::pumpFor(std::chrono::milliseconds(50));

        EXPECT_EQ(events.finished, 0) << c.name;
        // Must be an ASSERT, since the next check reads failures[0].
        ASSERT_EQ(events.failures.size(), 1u) << c.name;
        EXPECT_EQ(events.failures[0]->getErrorCode(), 203) << c.name;
        EXPECT_FALSE(downloader->isDownloadFinished()) << c.name;
        const auto stored = downloader->readChunk(origin.url(misframed));
        EXPECT_TRUE(!stored || stored->empty()) << c.name << ": " << (stored ? stored->size() : 0) << " bytes stored";
        const auto requests = origin.requests();
        const auto attempts = std::count_if(requests.begin(), requests.end(), [&](const std::string& head) {
            // The length covers "GET ", the path and the space after it, 4 + 28 + 1 = 33
            // characters, so a longer path with the same beginning does not count.
            return head.compare(0, 4 + misframed.size() + 1, "GET " + misframed + " ") == 0;
        });
        EXPECT_EQ(attempts, 3) << c.name;
    }
}

}  // namespace
}  // namespace yv::core::downloads
