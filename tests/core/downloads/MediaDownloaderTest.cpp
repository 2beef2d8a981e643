/*
 * Tests a media downloader end to end against a loopback HTTP origin and a database file in a
 * temporary directory, so fetching, storing and restoring run together. A typical test fetches a
 * manifest, chooses tracks, and pumps the main queue until an event arrives or a deadline passes.
 * It then often releases the downloader and opens the same file again, because the second instance
 * can know nothing but what was stored. Origin faults and a cap on database growth provoke
 * failures, after which the same file is resumed. Error codes, request counts and exact bodies are
 * checked, so a change in retry or storage behaviour shows up here.
 */
#include "core/downloads/MediaDownloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "ContentOrigin.h"
#include "DatabaseLimits.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/NetworkError.h"
#include "core/YVException.h"
#include "core/dataaccess/DataSource.h"
#include "core/downloads/LocalContentServer.h"
#include "core/media/playlist/SideloadTrack.h"
#include "support/LogCapture.h"
#include "support/LoopbackOrigin.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;
using std::chrono::milliseconds;
using std::chrono::seconds;
using test::OriginAnswer;

/// Serves a manifest at /a/b/m.mpd and a generated body for every other target.
class ManifestOrigin {
public:
    // The callback keeps a pointer to this object, so the object has to stay where it was built;
    // the atomic member already rules out copying and moving. The manifest text may hold a
    // placeholder for the origin's address, since that address does not exist until the origin
    // member has been built.
    explicit ManifestOrigin(std::string manifestText = test::RelativeManifest)
        : manifest(std::move(manifestText)), origin([this](const std::string& target) { return answer(target); }) {}

    std::string manifestUrl() const { return origin.url("/a/b/m.mpd"); }

    // Runs for each request that reaches the origin. The manifest returns before the fault is
    // looked at, so a fault can hit media and side-loaded files but not the manifest, whatever
    // failingPart says.
    OriginAnswer answer(const std::string& target) {
        if (target == "/a/b/m.mpd") return OriginAnswer{200, test::withOrigin(manifest, origin.url(""))};
        OriginAnswer answer{200, test::generatedBody(target)};
        // A plain substring match decides which targets suffer. The default "/seg-2000" hits that
        // segment of every track, while "/p2/v1/seg-2000" hits it under one base path alone. With
        // Fault::None the three tests below all fall through and the body goes out whole with
        // status 200.
        if (target.find(failingPart) == std::string::npos) return answer;
        if (fault == Fault::ServerError) answer.status = 500;
        // The status stays 200 here, so the client can notice the fault by the length of the body
        // and not by the status line.
        if (fault == Fault::Truncation) answer.truncateAt = 100;
        if (fault == Fault::NotFound) answer.status = 404;
        return answer;
    }

    std::string manifest;
    enum class Fault { None, ServerError, Truncation, NotFound };
    // A plain string without a lock: tests that change it do so before the first fetch, and later
    // switch the fault alone.
    std::string failingPart = "/seg-2000";
    // Atomic because tests change it while the origin is up and may be answering requests.
    std::atomic<Fault> fault{Fault::None};
    // Declared last so that the manifest, failingPart and fault exist before the callback can run,
    // and so that the origin is destroyed before the members its callback reads.
    test::ContentOrigin origin;
};

/// A download in a file of its own with its manifest, and the store connection that it opened.
struct DownloadWithConnection {
    // The watcher has to exist before the downloader is created, because it picks up the
    // connection opened during its lifetime. Asking for the connection comes last, once the store
    // has been opened.
    DownloadWithConnection() {
        test::NextDatabaseConnection next;
        downloader = test::downloaderWithManifest(path, server.manifestUrl());
        connection = next.connection();
    }

    test::TemporaryDirectory directory;
    const std::string path = directory.file("d.db");
    ManifestOrigin server;
    // Declared after the directory and the server, so it is released first, while its file and its
    // origin still exist.
    MediaDownloader::Ptr downloader;
    // Borrowed from the store that the downloader opened and not closed here. Tests use it only
    // until they release the downloader.
    sqlite3* connection = nullptr;
};

// Pins the empty state: counts and progress are zero, not an error or a division by a zero total,
// and a download with no items does not count as finished. Starting and stopping both throw while
// there is no playlist.
TEST(MediaDownloader, ANewFileHasNothingToDownload) {
    test::TemporaryDirectory directory;
    auto downloader = MediaDownloader::create(directory.file("d.db"));
    EXPECT_EQ(downloader->getPlaylist(), nullptr);
    EXPECT_TRUE(downloader->getScheduledTracks().empty());
    EXPECT_EQ(downloader->getTotalChunksCount(), 0);
    EXPECT_EQ(downloader->getProgress(), 0.0f);
    EXPECT_FALSE(downloader->isDownloadFinished());
    EXPECT_FALSE(downloader->hasCachedData());
    EXPECT_THROW(downloader->start(), YVException);
    EXPECT_THROW(downloader->stop(), YVException);
}

TEST(MediaDownloader, DownloadsTheChosenTracksAndRestoresThemFromTheFile) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    ManifestOrigin server;
    {
        auto downloader = test::downloaderWithManifest(path, server.manifestUrl());
        test::DownloadEvents events(*downloader);
        test::downloadTracks(*downloader, {"v1", "a1"});
        // Each of these tracks counts four items, its own init file among them, so two tracks give
        // eight events, from (1, 8) to (8, 8). The total is 8 from the first event on, which means
        // that both tracks were scheduled before the first item was reported.
        ASSERT_EQ(events.progress.size(), 8u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(events.progress[i], std::make_pair(i + 1, 8));
        EXPECT_EQ(events.finished, 1);
        EXPECT_TRUE(downloader->isDownloadFinished());
        EXPECT_EQ(downloader->getProgress(), 1.0f);
    }
    // Goes over every target the origin saw, the manifest included, so an item fetched twice fails
    // here even though the progress counts look right.
    for (const auto& target : server.origin.requests()) EXPECT_EQ(server.origin.requestsFor(target), 1) << target;
    EXPECT_EQ(server.origin.requestsFor("/a/b/video/v2/init.mp4"), 0);

    // The first downloader is gone by now, so the playlist, its URL, the choice of tracks with its
    // order and the finished state can come from the file alone.
    auto restored = MediaDownloader::create(path);
    ASSERT_NE(restored->getPlaylist(), nullptr);
    EXPECT_EQ(restored->getPlaylistUrl()->str(), server.manifestUrl());
    const auto scheduled = restored->getScheduledTracks();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0]->getId(), "v1");
    EXPECT_EQ(scheduled[1]->getId(), "a1");
    EXPECT_TRUE(restored->isDownloadFinished());
    EXPECT_TRUE(restored->hasCachedData());
    const auto chunk = restored->readChunk(scheduled[0]->getChunks().at(1));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(std::string(chunk->begin(), chunk->end()), test::generatedBody("/a/b/video/v1/seg-2000.m4s"));
    // A file that already holds a download refuses another manifest, even one from the same URL.
    // Replacing it would detach the stored chunks from the manifest that names them.
    EXPECT_THROW(restored->downloadPlaylist(std::make_shared<utils::Url>(server.manifestUrl())), YVException);
}

// Both faults hit the second segment of v1. A 500 answer has to surface as code 205 and a body cut
// at 100 bytes as 203, so a short body with status 200 must not pass for a complete chunk.
TEST(MediaDownloader, AServerErrorOrATruncatedChunkStopsTheDownloadOnceAndStartFetchesOnlyWhatIsMissing) {
    const struct {
        ManifestOrigin::Fault fault;
        int code;
    } cases[] = {{ManifestOrigin::Fault::ServerError, 205}, {ManifestOrigin::Fault::Truncation, 203}};
    for (const auto& c : cases) {
        test::TemporaryDirectory directory;
        ManifestOrigin server;
        server.fault = c.fault;
        auto downloader = test::downloaderWithManifest(directory.file("d.db"), server.manifestUrl());
        test::DownloadEvents events(*downloader);
        test::downloadTracks(*downloader, {"v1"});
        ASSERT_EQ(events.failures.size(), 1u) << c.code;
        EXPECT_EQ(events.failures[0]->getErrorCode(), c.code);
        EXPECT_EQ(events.finished, 0);
        EXPECT_FALSE(downloader->isStarted());
        // Keeps the queue running after the failure, so that a second failure event from work
        // still under way would be seen.
        test::pumpFor(milliseconds(200));
        EXPECT_EQ(events.failures.size(), 1u);

        server.fault = ManifestOrigin::Fault::None;
        // Snapshot taken before the resume. Each target in it other than the faulty segment must
        // still have a count of one at the end, which shows that the resume used what was stored.
        const auto requestsBefore = server.origin.requests();
        downloader->start();
        ASSERT_TRUE(test::pumpUntil([&] { return events.finished == 1; }, seconds(10)));
        EXPECT_EQ(downloader->getDownloadedChunksCount(), 4);
        for (const auto& target : requestsBefore) {
            if (target.find("seg-2000") == std::string::npos) {
                EXPECT_EQ(server.origin.requestsFor(target), 1) << target;
            }
        }
        // Compares the whole body, so a stored remnant of the failed attempt would be noticed, not
        // just a missing chunk.
        const auto repaired = downloader->readChunk(test::trackWithId(*downloader, "v1")->getChunks().at(1));
        ASSERT_NE(repaired, nullptr);
        EXPECT_EQ(std::string(repaired->begin(), repaired->end()), test::generatedBody("/a/b/video/v1/seg-2000.m4s"));
    }
}

// Storage failures have to follow the same path as network failures: one event, a stopped
// downloader, and a start that carries on from what is stored.
TEST(MediaDownloader, AFullDatabaseStopsTheDownloadOnceLosesNothingAndStartCompletesOnceThereIsRoom) {
    DownloadWithConnection download;
    ASSERT_NE(download.connection, nullptr);
    auto& downloader = download.downloader;
    const auto& path = download.path;
    auto* connection = download.connection;
    test::DownloadEvents events(*downloader);
    downloader->downloadTrack(test::trackWithId(*downloader, "v1"));
    downloader->downloadTrack(test::trackWithId(*downloader, "a1"));
    // Set after both choices, so their records are already in the file and the shortage strikes
    // while chunks are being written. Set earlier, it could make the choice itself throw, which
    // the next test covers.
    test::limitDatabaseGrowth(connection, 3);
    ASSERT_TRUE(test::pumpUntil([&] { return !events.failures.empty(); }, seconds(10)));
    test::pumpFor(milliseconds(200));
    ASSERT_EQ(events.failures.size(), 1u);
    EXPECT_EQ(events.failures[0]->getErrorCode(), 402);
    EXPECT_FALSE(downloader->isStarted());
    const int stored = downloader->getDownloadedChunksCount();
    // Fewer than the eight items of v1 and a1, so the item whose write failed is not counted as
    // downloaded.
    EXPECT_LT(stored, 8);

    // Raises the cap far above what the test writes, on the same connection, so the downloader can
    // go on without being reopened.
    test::limitDatabaseGrowth(connection, 1 << 20);
    downloader->start();
    ASSERT_TRUE(test::pumpUntil([&] { return events.finished == 1; }, seconds(10)));
    downloader.reset();
    auto reopened = MediaDownloader::create(path);
    EXPECT_TRUE(reopened->isDownloadFinished());
    for (const auto& track : reopened->getScheduledTracks()) {
        for (const auto& chunk : track->getChunks()) {
            const auto data = reopened->readChunk(chunk);
            ASSERT_NE(data, nullptr);
            // The origin's body depends on the request target, so the expected bytes are rebuilt
            // from the chunk's full URL. Data stored under the wrong key would therefore differ,
            // not merely data that is damaged.
            EXPECT_EQ(
                std::string(data->begin(), data->end()),
                test::generatedBody(
                    utils::Url(reopened->composeFullOriginalUrlIfNeeded(chunk->getUrl())->str()).request_target()));
        }
    }
}

// A fetched manifest stays in memory until the first choice, which writes the manifest and the
// track together. This test makes the later write fail and expects the earlier one to be undone
// with it.
TEST(MediaDownloader, AFirstChoiceThatTheStoreRefusesHalfWayLeavesNothingAndTheNextOneWritesTheManifestToo) {
    DownloadWithConnection download;
    ASSERT_NE(download.connection, nullptr);
    auto& downloader = download.downloader;
    const auto& path = download.path;
    auto* connection = download.connection;
    // The manifest record fits the file's pages; the side-loaded track's record, written last, does not.
    test::limitDatabaseGrowth(connection, 3);
    auto subtitles = std::make_shared<SideloadTrack>("subs");
    subtitles->setUrl("subs/en.vtt");
    subtitles->setType(MediaTrackType::Subtitle);
    // The name is part of the track's record, so 100000 characters make that record outgrow the
    // cap.
    subtitles->setName(std::string(100000, 'n'));
    // Written as try and catch because the store's error is thrown as a shared pointer and its
    // code has to be read; the ADD_FAILURE covers the case in which nothing is thrown.
    try {
        downloader->downloadTrack(subtitles);
        ADD_FAILURE() << "the store took a record larger than its room";
    } catch (const Error::Ptr& error) {
        EXPECT_EQ(error->getErrorCode(), 402);
    }
    EXPECT_FALSE(downloader->hasCachedData());
    EXPECT_TRUE(downloader->getScheduledTracks().empty());
    // Counts rows in the file itself, since the two checks above could pass on the downloader's
    // memory while a manifest row stayed behind.
    EXPECT_EQ(test::storedRowCount(path), 0);

    test::limitDatabaseGrowth(connection, 1 << 20);
    test::downloadTracks(*downloader, {"a1"});
    downloader.reset();
    auto reopened = MediaDownloader::create(path);
    // The downloader must not take the manifest as written after the failed choice. If it did, the
    // choice of a1 would store a track without its manifest, and the reopened file would have no
    // playlist.
    ASSERT_NE(reopened->getPlaylist(), nullptr);
    EXPECT_EQ(reopened->getScheduledTracks().size(), 1u);
    EXPECT_TRUE(reopened->isDownloadFinished());
}

// A 404 is a failure like any other: nothing is stored for it, and once the origin serves the file a
// resume fetches it, finishes, and the offline server hands out the origin's bytes.
TEST(MediaDownloader, FailsOnA404AndFinishesWhenAResumeFindsTheFile) {
    // The three kinds of item a download can hold: a segment, a track's init file and a
    // side-loaded file. Each is made to fail in turn while the rest is served normally.
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"a chunk", "/a/b/audio/a1/seg-2000.m4s"},
        {"a track's own file", "/a/b/audio/a1/init.mp4"},
        {"a side-loaded file", "/subs/en.vtt"},
    };
    for (const auto& c : cases) {
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        ManifestOrigin server;
        server.failingPart = c.target;
        server.fault = ManifestOrigin::Fault::NotFound;
        const auto missing = server.origin.url(c.target);
        {
            auto downloader = test::downloaderWithManifest(path, server.manifestUrl());
            auto subtitles = std::make_shared<SideloadTrack>("subs");
            subtitles->setUrl(server.origin.url("/subs/en.vtt"));
            subtitles->setType(MediaTrackType::Subtitle);
            test::DownloadEvents events(*downloader);
            // The side-loaded track is chosen first, so its file is already scheduled when a1 is
            // added. A case can thus fail on an item of either track.
            downloader->downloadTrack(subtitles);
            test::downloadTracks(*downloader, {"a1"});
            test::pumpFor(milliseconds(50));
            EXPECT_EQ(events.finished, 0) << c.name;
            ASSERT_EQ(events.failures.size(), 1u) << c.name;
            const auto error = std::dynamic_pointer_cast<NetworkError>(events.failures[0]);
            ASSERT_NE(error, nullptr) << c.name;
            EXPECT_EQ(error->getErrorCode(), 205) << c.name;
            EXPECT_EQ(error->getHttpStatusCode(), 404) << c.name;
            EXPECT_EQ(error->getUrl(), missing) << c.name;
            // A 404 is tried three times before the failure is reported, and those three attempts
            // still produce a single event.
            EXPECT_EQ(server.origin.requestsFor(c.target), 3) << c.name;
            // The error page must not be stored as if it were the chunk, or a later resume would
            // skip the item.
            EXPECT_EQ(downloader->readChunk(missing), nullptr) << c.name;
            EXPECT_FALSE(downloader->isDownloadFinished()) << c.name;
        }

        server.fault = ManifestOrigin::Fault::None;
        auto resumed = MediaDownloader::create(path);
        test::DownloadEvents events(*resumed);
        resumed->start();
        // Waits for either outcome, so an unexpected failure ends the wait at once and is reported
        // by the next check, not by a timeout.
        ASSERT_TRUE(test::pumpUntil([&] { return events.finished + events.failures.size() > 0; }, seconds(20)))
            << c.name;
        EXPECT_EQ(events.finished, 1) << c.name;
        EXPECT_TRUE(resumed->isDownloadFinished()) << c.name;
        // Four items for a1 and one for the subtitle file. The item that failed is part of the
        // total, not an addition to it.
        EXPECT_EQ(resumed->getTotalChunksCount(), 5) << c.name;
        // With the origin stopped, the bodies checked below can come from the stored file alone.
        server.origin.stop();

        auto offline = LocalContentServer::create(path);
        offline->start();
        const auto port = std::stoi(utils::Url(offline->getLocalUrl()).port());
        // The offline server is asked for the same paths as the origin, so the host and port
        // change but the request target does not.
        for (const char* target : {"/a/b/audio/a1/init.mp4", "/a/b/audio/a1/seg-2000.m4s", "/subs/en.vtt"}) {
            const auto served = test::httpGet(port, target);
            EXPECT_EQ(served.status, 200) << c.name << ": " << target;
            EXPECT_EQ(served.body, test::generatedBody(target)) << c.name << ": " << target;
        }
        offline->stop();
    }
}

/// A Period of one video Representation "v1" whose AdaptationSet has these attributes and that
/// holds this text before its AdaptationSet.
std::string periodOfV1(const std::string& setAttributes, const std::string& before = "") {
    // One timeline entry with a repeat of 1 gives two segments of 2000 units at a timescale of
    // 1000, at times 0 and 2000, which fills the four seconds. With the init file a Period comes
    // to three items. Their URLs are relative, so Periods share them unless the text placed before
    // the AdaptationSet sets another base.
    return R"(
  <Period duration="PT4S">)" +
           before + R"(
    <AdaptationSet )" +
           setAttributes + R"( mimeType="video/mp4">
      <SegmentTemplate timescale="1000" initialization="$RepresentationID$/init.mp4" media="$RepresentationID$/seg-$Time$.m4s">
        <SegmentTimeline><S t="0" d="2000" r="1"/></SegmentTimeline>
      </SegmentTemplate>
      <Representation id="v1" bandwidth="800000" width="640" height="360"/>
    </AdaptationSet>
  </Period>)";
}

std::string manifestOf(const std::string& periods) {
    return R"(<?xml version="1.0"?><MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static">)" +
           periods + "</MPD>";
}

// The first and third Periods name the same three URLs and the second names three more under p2/.
// That makes nine references but six distinct items, so the total must be 6. Counting references
// would leave a total that the downloads could not reach.
TEST(MediaDownloader, OneIdInSeveralPeriodsAndOneUrlNamedTwiceStillFinish) {
    const std::string video = R"(contentType="video")";
    test::TemporaryDirectory directory;
    ManifestOrigin server(
        manifestOf(periodOfV1(video) + periodOfV1(video, "<BaseURL>p2/</BaseURL>") + periodOfV1(video)));
    auto downloader = test::downloaderWithManifest(directory.file("d.db"), server.manifestUrl());
    // Equal ids are not merged: each Period keeps a track of its own, and choosing "v1" covers all
    // three.
    ASSERT_EQ(downloader->getPlaylist()->getTracks().size(), 3u);
    test::DownloadEvents events(*downloader);
    test::downloadTracks(*downloader, {"v1"});
    EXPECT_EQ(events.finished, 1);
    EXPECT_EQ(downloader->getTotalChunksCount(), 6);
    EXPECT_EQ(server.origin.requestsFor("/a/b/p2/v1/seg-2000.m4s"), 1);
    EXPECT_EQ(server.origin.requestsFor("/a/b/v1/seg-2000.m4s"), 1);
}

// A restored choice is found again by its id, which here fits two tracks. Both orders are run
// because a lookup that stops at the first match would meet the untyped one in only one of them.
TEST(MediaDownloader, ResumesAnIdWhoseNamesakeInAnotherPeriodCouldNotBeChosen) {
    // The untyped namesake is refused on its own, yet is fetched with the chosen track.
    for (const bool untypedFirst : {false, true}) {
        const std::string typed = periodOfV1(R"(contentType="video")");
        const std::string untyped = periodOfV1("", "<BaseURL>p2/</BaseURL>");
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        ManifestOrigin server(manifestOf(untypedFirst ? untyped + typed : typed + untyped));
        // Narrowed to the untyped Period, so the failure awaited below also proves that choosing
        // the typed track fetched its namesake's files.
        server.failingPart = "/p2/v1/seg-2000";
        server.fault = ManifestOrigin::Fault::ServerError;
        {
            auto downloader = test::downloaderWithManifest(path, server.manifestUrl());
            test::DownloadEvents events(*downloader);
            for (const auto& track : downloader->getPlaylist()->getTracks()) {
                // Picks by type and not by id, since a search for "v1" could return the track that
                // cannot be chosen.
                if (track->getType() == MediaTrackType::Video) downloader->downloadTrack(track);
            }
            ASSERT_TRUE(test::pumpUntil([&] { return !events.failures.empty(); }, seconds(10))) << untypedFirst;
        }
        server.fault = ManifestOrigin::Fault::None;
        auto resumed = MediaDownloader::create(path);
        test::DownloadEvents events(*resumed);
        // The choice was accepted once, so a resume must not apply the type check to the namesake
        // and refuse it.
        EXPECT_NO_THROW(resumed->start()) << untypedFirst;
        ASSERT_TRUE(test::pumpUntil([&] { return events.finished == 1; }, seconds(10))) << untypedFirst;
        // Three items from each of the two Periods, those under p2/ included.
        EXPECT_EQ(resumed->getDownloadedChunksCount(), 6) << untypedFirst;
    }
}

// A null refusal marks a case that must be accepted. A bitrate of 0 is refused for audio and video
// but not for a subtitle or for a type value outside the named ones. The messages are compared to
// the last character, trailing space included.
TEST(MediaDownloader, RefusesATrackThatLacksWhatItsKindNeeds) {
    const struct {
        MediaTrackType type;
        const char* url;
        int bitrate;
        const char* name;
        const char* refusal;
    } cases[] = {
        {MediaTrackType::None, "x.vtt", 1, "n", "Track missing required attribute, 'type' "},
        {MediaTrackType::Subtitle, "", 1, "n", "Track missing required attribute, 'url' "},
        {MediaTrackType::Audio, "x.m4a", 0, "n", "Track missing required attribute 'bitrate' "},
        {MediaTrackType::Video, "x.mp4", 0, "n", "Track missing required attribute 'bitrate' "},
        {MediaTrackType::Subtitle, "x.vtt", 0, "", nullptr},
        {static_cast<MediaTrackType>(7), "x.bin", 0, "n", nullptr},
    };
    test::TemporaryDirectory directory;
    ManifestOrigin server;
    auto downloader = test::downloaderWithManifest(directory.file("d.db"), server.manifestUrl());
    for (const auto& c : cases) {
        auto track = std::make_shared<SideloadTrack>(std::string("t-") + c.url);
        track->setType(c.type);
        track->setUrl(c.url);
        track->setBitrate(c.bitrate);
        track->setName(c.name);
        // One capture per case, so the counts below belong to a single choice.
        test::LogCapture log;
        try {
            downloader->downloadTrack(track);
            EXPECT_EQ(c.refusal, nullptr) << c.url;
        } catch (const YVException& e) {
            ASSERT_NE(c.refusal, nullptr) << c.url << ": " << e.what();
            EXPECT_STREQ(e.what(), c.refusal);
            EXPECT_EQ(log.count(c.refusal), 1u) << c.url;
        }
        // A subtitle without a name is accepted but logged. The URL condition leaves out the case
        // that is refused for its empty URL.
        if (c.type == MediaTrackType::Subtitle && c.url[0] && !c.name[0]) {
            EXPECT_EQ(log.count("Subtitle track doesn't have 'name' specified "), 1u);
        }
    }
    const auto scheduled = downloader->getScheduledTracks();
    // The two accepted cases, in the order of the table. The first and fifth share the id
    // "t-x.vtt", so this also shows that a refused track does not occupy its id.
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0]->getUrl(), "x.vtt");
    EXPECT_EQ(scheduled[1]->getUrl(), "x.bin");
}

TEST(MediaDownloader, ARefusedChoiceWritesNothingAndLeavesNoDownloadToServe) {
    std::string manifest = test::RelativeManifest;
    // The 29 characters replaced are exactly the searched text. The new text puts %zz, which is no
    // valid percent escape, into the segment URLs, so they cannot be parsed.
    manifest.replace(manifest.find("video/$RepresentationID$/seg-"), 29, "video/$RepresentationID$/seg%zz");
    // Gives a track the id "playlist", the key under which the store keeps the manifest text.
    manifest.replace(manifest.find("\"v2\""), 4, "\"playlist\"");
    // A case names either a track of the manifest or a URL for a side-loaded one; the other field
    // is null. The side-loaded audio is refused because no bitrate is ever set on it.
    const struct {
        const char* manifestTrack;
        MediaTrackType type;
        const char* url;
    } cases[] = {
        {"v1", MediaTrackType::Video, nullptr},
        {"playlist", MediaTrackType::Video, nullptr},
        {nullptr, MediaTrackType::Subtitle, "my%zzsubs.vtt"},
        {nullptr, MediaTrackType::Subtitle, "{ORIGIN}/subs/my%zzsubs.vtt"},
        {nullptr, MediaTrackType::Subtitle, ""},
        {nullptr, MediaTrackType::None, "subs/en.vtt"},
        {nullptr, MediaTrackType::Audio, "audio/extra.m4a"},
    };
    ManifestOrigin server(manifest);
    for (const auto& c : cases) {
        const std::string label = c.manifestTrack ? c.manifestTrack : c.url;
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        {
            auto downloader = test::downloaderWithManifest(path, server.manifestUrl());
            media::playlist::MediaTrack::Ptr track;
            if (c.manifestTrack) {
                track = test::trackWithId(*downloader, c.manifestTrack);
            } else {
                auto sideload = std::make_shared<SideloadTrack>("extra");
                sideload->setUrl(test::withOrigin(c.url, server.origin.url("")));
                sideload->setType(c.type);
                track = sideload;
            }
            ASSERT_NE(track, nullptr) << label;
            EXPECT_ANY_THROW(downloader->downloadTrack(track)) << label;
            EXPECT_TRUE(downloader->getScheduledTracks().empty()) << label;
            EXPECT_FALSE(downloader->hasCachedData()) << label;
        }
        // Counted after the downloader is released, so a write delayed until its destruction would
        // be found too. The manifest had been fetched by then, yet it must not be in the file
        // without an accepted choice.
        EXPECT_EQ(test::storedRowCount(path), 0) << label;
        EXPECT_EQ(MediaDownloader::create(path)->getPlaylist(), nullptr) << label;
        // The offline server needs a stored manifest, so a file left by a refused choice has to be
        // turned down when the server is created, not when it is first asked for something.
        EXPECT_THROW(LocalContentServer::create(path), YVException) << label;
    }
}

// Track records and the manifest's URL share one key space, so a track with this id would
// overwrite the URL. The refusal must leave the downloader usable, which the choice of v1 then
// shows.
TEST(MediaDownloader, RefusesToChooseATrackWhoseIdNamesAStoredValue) {
    std::string manifest = test::RelativeManifest;
    manifest.replace(manifest.find("\"v2\""), 4, "\"playlistUrl\"");
    test::TemporaryDirectory directory;
    ManifestOrigin server(manifest);
    auto downloader = test::downloaderWithManifest(directory.file("d.db"), server.manifestUrl());
    EXPECT_THROW(downloader->downloadTrack(test::trackWithId(*downloader, "playlistUrl")), YVException);
    test::downloadTracks(*downloader, {"v1"});
    const auto scheduled = downloader->getScheduledTracks();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0]->getId(), "v1");
    EXPECT_TRUE(downloader->isDownloadFinished());
}

// The manifest text and its URL are two rows that mean something only as a pair. Each round writes
// one of them alone, as an interrupted write would leave it.
TEST(MediaDownloader, AManifestRecordCutShortByAKillIsDiscardedAndNeverPairedWithAnother) {
    for (const char* survivor : {"playlist", "playlistUrl"}) {
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        // Writes through the data source directly, because the downloader itself offers no way to
        // store half of the pair.
        dataaccess::DataSource::create(path)->Persist(
            "user",
            std::make_shared<dataaccess::DataSource::Row>(dataaccess::DataSource::Row{
                {survivor, std::string(survivor) == "playlist" ? test::RelativeManifest : "http://old/m.mpd"}}));
        ManifestOrigin server;
        {
            auto downloader = MediaDownloader::create(path);
            EXPECT_EQ(downloader->getPlaylist(), nullptr) << survivor;
            EXPECT_FALSE(downloader->hasCachedData()) << survivor;
        }
        {
            auto downloader = test::downloaderWithManifest(path, server.manifestUrl());
            test::downloadTracks(*downloader, {"a1"});
        }
        auto resumed = MediaDownloader::create(path);
        ASSERT_NE(resumed->getPlaylistUrl(), nullptr);
        EXPECT_EQ(resumed->getPlaylistUrl()->str(), server.manifestUrl()) << survivor;
        EXPECT_TRUE(resumed->isDownloadFinished()) << survivor;
    }
}

TEST(MediaDownloader, ResolvesEveryItemUrlAgainstTheManifestUrlAsAPlayerWould) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    auto source = dataaccess::DataSource::create(path);
    auto save = [&](const std::string& key, const std::string& value) {
        source->Persist("user",
                        std::make_shared<dataaccess::DataSource::Row>(dataaccess::DataSource::Row{{key, value}}));
    };
    save("playlist", test::RelativeManifest);
    // The base is awkward on purpose: user info, a capital letter in the host, and a slash inside
    // the query. Cutting at the last slash of the whole string would take "m.mpd?t=1/" for a
    // directory; the path's own directory is /a/b/.
    save("playlistUrl", "http://user@Host:8080/a/b/m.mpd?t=1/2");
    auto downloader = MediaDownloader::create(path);
    const struct {
        const char* reference;
        const char* key;
    } cases[] = {
        {"seg/1.m4s", "http://host:8080/a/b/seg/1.m4s"},
        {"seg%201.m4s?x=%3F", "http://host:8080/a/b/seg%201.m4s?x=%3F"},
        {"/x/1.m4s", "http://host:8080/x/1.m4s"},
        {"../c/1.m4s", "http://host:8080/a/c/1.m4s"},
        {"https://cdn.example/v/1.m4s", "https://cdn.example/v/1.m4s"},
    };
    for (const auto& c : cases) {
        // The expected text also passes through Url, so both sides are compared in the same
        // written form.
        EXPECT_EQ(downloader->composeFullOriginalUrlIfNeeded(c.reference)->str(), utils::Url(c.key).str())
            << c.reference;
    }
}

// The three blocks use one file in turn, so each begins where the previous one stopped: one item
// of v1 stored, then v1 and a1 complete, then v2 added.
TEST(MediaDownloader, ASubscriberMayStopChooseOrReleaseFromInsideTheEvents) {
    test::TemporaryDirectory directory;
    ManifestOrigin server;
    const auto path = directory.file("d.db");
    {
        auto downloader = test::downloaderWithManifest(path, server.manifestUrl());
        test::DownloadEvents events(*downloader);
        downloader->downloadProgressEvent += [&](MediaDownloader* self, int done, int) {
            // Stopping inside the first event must prevent a second one, even if the next item is
            // already being fetched.
            if (done == 1) self->stop();
        };
        downloader->downloadTrack(test::trackWithId(*downloader, "v1"));
        ASSERT_TRUE(test::pumpUntil([&] { return !events.progress.empty(); }, seconds(10)));
        test::pumpFor(milliseconds(200));
        EXPECT_EQ(events.progress.size(), 1u);
        EXPECT_FALSE(downloader->isStarted());
    }
    {
        auto downloader = MediaDownloader::create(path);
        test::DownloadEvents events(*downloader);
        bool chose = false;
        downloader->downloadProgressEvent += [&](MediaDownloader* self, int done, int total) {
            // At (4, 4) the download looks complete, and the new choice raises the total to 8. The
            // finished event therefore has to be decided after the subscribers have run, or it
            // would fire once too early. The flag keeps the handler from choosing again at (8, 8).
            if (done == total && !chose) {
                chose = true;
                self->downloadTrack(test::trackWithId(*self, "a1"));
            }
        };
        downloader->start();
        ASSERT_TRUE(test::pumpUntil([&] { return events.finished > 0; }, seconds(10)));
        EXPECT_EQ(events.finished, 1);
        EXPECT_EQ(events.progress.back(), std::make_pair(8, 8));
    }
    {
        auto downloader = MediaDownloader::create(path);
        // Choosing a track sets the download going by itself; no start call is needed.
        downloader->downloadTrack(test::trackWithId(*downloader, "v2"));
        int progressEvents = 0;
        downloader->downloadProgressEvent += [&](MediaDownloader*, int done, int total) {
            ++progressEvents;
            // Releases the downloader while it is still raising this event. The handler touches
            // nothing afterwards, and the finished event that would normally come next must not be
            // raised.
            if (done == total) downloader.reset();
        };
        downloader->downloadFinishedEvent += [&](MediaDownloader*) { ADD_FAILURE() << "event after release"; };
        ASSERT_TRUE(test::pumpUntil([&] { return !downloader; }, seconds(10)));
        test::pumpFor(milliseconds(300));
        // Only the four items of v2 are reported, since the eight stored earlier are not fetched
        // again.
        EXPECT_EQ(progressEvents, 4);
    }
}

// Each round lets the downloader run up to one event and drops the last reference inside it. All
// handlers that can end a round go through the same counter, so a further event after the release
// would make it 2.
TEST(MediaDownloader, ASubscriberMayReleaseTheDownloaderFromInsideAnyEvent) {
    enum class Moment { Retrieved, RetrievalFailed, Failed, Finished };
    for (const auto moment : {Moment::Retrieved, Moment::RetrievalFailed, Moment::Failed, Moment::Finished}) {
        test::TemporaryDirectory directory;
        ManifestOrigin server;
        server.fault = moment == Moment::Failed ? ManifestOrigin::Fault::ServerError : ManifestOrigin::Fault::None;
        auto downloader = MediaDownloader::create(directory.file("d.db"));
        int released = 0;
        // Counts before it releases, so that nothing has to run after the downloader is gone.
        auto release = [&](MediaDownloader*) {
            ++released;
            downloader.reset();
        };
        downloader->playlistRetrievedEvent += [&](MediaDownloader* self) {
            if (moment == Moment::Retrieved) return release(self);
            self->downloadTrack(test::trackWithId(*self, "v1"));
        };
        downloader->playlistRetrievalFailedEvent += [&](MediaDownloader* self, Error::Ptr) { release(self); };
        downloader->downloadFailedEvent += [&](MediaDownloader* self, Error::Ptr) { release(self); };
        downloader->downloadFinishedEvent += [&](MediaDownloader* self) { release(self); };
        const auto url =
            moment == Moment::RetrievalFailed ? server.origin.url("/not/a/manifest") : server.manifestUrl();
        downloader->downloadPlaylist(std::make_shared<utils::Url>(url));
        ASSERT_TRUE(test::pumpUntil([&] { return released > 0; }, seconds(10))) << static_cast<int>(moment);
        test::pumpFor(milliseconds(200));
        EXPECT_EQ(released, 1) << static_cast<int>(moment);
    }
}

// A subscriber's exception during progress is turned into a failure event that carries its text,
// and the downloader stops as it does for a network error.
TEST(MediaDownloader, AFailureThatIsNoErrorObjectStillEndsInOneFailureEvent) {
    test::TemporaryDirectory directory;
    ManifestOrigin server;
    auto downloader = test::downloaderWithManifest(directory.file("d.db"), server.manifestUrl());
    test::DownloadEvents events(*downloader);
    downloader->downloadProgressEvent += [](MediaDownloader*, int done, int) {
        if (done == 2) throw std::runtime_error("subscriber gave up");
    };
    test::downloadTracks(*downloader, {"v1"});
    ASSERT_EQ(events.failures.size(), 1u);
    EXPECT_EQ(events.failures[0]->getErrorDescription(), "subscriber gave up");
    EXPECT_FALSE(downloader->isStarted());
    // Removes the throwing handler, and with it the progress recorder of the first event
    // collector. A fresh collector is attached so that the outcome of the resume is counted from
    // zero.
    downloader->downloadProgressEvent.clear();
    test::DownloadEvents resumed(*downloader);
    downloader->start();
    ASSERT_TRUE(test::pumpUntil([&] { return resumed.finished == 1; }, seconds(10)));
    EXPECT_TRUE(downloader->isDownloadFinished());
}

// A fetch is refused while another is running, so the downloader has to count the first one as
// over before it raises the failure event. Otherwise the call in this handler would throw.
TEST(MediaDownloader, ASubscriberMayFetchTheManifestAgainAfterAFailedRetrieval) {
    test::TemporaryDirectory directory;
    ManifestOrigin server;
    auto downloader = MediaDownloader::create(directory.file("d.db"));
    test::DownloadEvents events(*downloader);
    downloader->playlistRetrievalFailedEvent += [&](MediaDownloader* self, Error::Ptr) {
        self->downloadPlaylist(std::make_shared<utils::Url>(server.manifestUrl()));
    };
    downloader->downloadPlaylist(std::make_shared<utils::Url>(server.origin.url("/not/a/manifest")));
    ASSERT_TRUE(test::pumpUntil([&] { return events.retrieved == 1; }, seconds(10)));
    ASSERT_EQ(events.retrievalFailures.size(), 1u);
    // The code for a body that arrived but is not a manifest, as opposed to the codes for a failed
    // transfer.
    EXPECT_EQ(events.retrievalFailures[0]->getErrorCode(), 302);
    EXPECT_NE(test::trackWithId(*downloader, "v1"), nullptr);
}

// Every attempt stalls past the inactivity limit; the last one's body then arrives after all. The
// call has had its one outcome, the failure, and nothing follows it.
TEST(MediaDownloader, AManifestThatStallsOnEveryAttemptEndsInOneFailureThoughItsBodyArrivesLater) {
    const std::string manifest = test::RelativeManifest;
    // Announces the full length although half of the body follows, so the client knows that more
    // is due and cannot take the half for the whole.
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(manifest.size()) + "\r\n\r\n";
    const auto half = manifest.substr(0, manifest.size() / 2);
    test::LoopbackOrigin origin;
    // The connection stays open after the half, so the client sees neither an end nor an error and
    // has to give up through its inactivity limit.
    origin.enqueue(test::OriginReply().send(head + half).stayOpen());
    origin.enqueue(test::OriginReply().send(head + half).stayOpen());
    // With a limit of T seconds the rest is sent T + 3 seconds after the half, which is about
    // three seconds after the last attempt has been given up.
    const auto late = milliseconds((FileFetcher::InactivityTimeoutSeconds + 3) * 1000);
    origin.enqueue(test::OriginReply().send(head + half).pause(late).send(manifest.substr(half.size())).stayOpen());
    test::TemporaryDirectory directory;
    auto downloader = MediaDownloader::create(directory.file("d.db"));
    test::DownloadEvents events(*downloader);
    downloader->downloadPlaylist(std::make_shared<utils::Url>(origin.url("/m.mpd")));
    // Three attempts of T seconds each, plus ten seconds for everything else.
    const auto limit = seconds(3 * FileFetcher::InactivityTimeoutSeconds + 10);
    ASSERT_TRUE(test::pumpUntil([&] { return !events.retrievalFailures.empty(); }, limit));
    EXPECT_EQ(events.retrievalFailures[0]->getErrorCode(), 202);
    // Past the moment at which the rest of the body reaches the client.
    test::pumpFor(seconds(6));
    EXPECT_EQ(events.retrievalFailures.size(), 1u);
    EXPECT_EQ(events.retrieved, 0);
    EXPECT_EQ(downloader->getPlaylist(), nullptr);
    // One request per attempt and no fourth after the failure.
    EXPECT_EQ(origin.requests().size(), 3u);
}

// A second call would take the first one's outcome away, so it is refused while the first runs.
TEST(MediaDownloader, ASecondManifestFetchWhileOneRunsIsRefusedAndTheFirstEndsInOneEvent) {
    test::TemporaryDirectory directory;
    ManifestOrigin server;
    auto downloader = MediaDownloader::create(directory.file("d.db"));
    test::DownloadEvents events(*downloader);
    const auto url = std::make_shared<utils::Url>(server.manifestUrl());
    downloader->downloadPlaylist(url);
    // The refusal comes as an exception from the call itself and not as an event, so it cannot be
    // mistaken for the outcome of the first fetch.
    EXPECT_THROW(downloader->downloadPlaylist(url), YVException);
    ASSERT_TRUE(test::pumpUntil([&] { return events.retrieved == 1; }, seconds(10)));
    test::pumpFor(milliseconds(100));
    EXPECT_EQ(events.retrieved, 1);
    EXPECT_TRUE(events.retrievalFailures.empty());
    EXPECT_EQ(server.origin.requestsFor("/a/b/m.mpd"), 1);
}

// The retrieval has already succeeded when the subscriber throws, so the exception must not be
// reported as a failed retrieval. This differs from an exception in a progress handler, which does
// end in a failure event.
TEST(MediaDownloader, ASubscriberThatThrowsAfterTheRetrievalAddsNoSecondEvent) {
    test::TemporaryDirectory directory;
    ManifestOrigin server;
    auto downloader = MediaDownloader::create(directory.file("d.db"));
    test::DownloadEvents events(*downloader);
    downloader->playlistRetrievedEvent += [](MediaDownloader*) { throw std::runtime_error("the application gave up"); };
    downloader->downloadPlaylist(std::make_shared<utils::Url>(server.manifestUrl()));
    ASSERT_TRUE(test::pumpUntil([&] { return events.retrieved == 1; }, seconds(10)));
    test::pumpFor(milliseconds(100));
    EXPECT_TRUE(events.retrievalFailures.empty());
    // The manifest stays in place, so tracks could still be chosen; the download is not finished
    // because none has been.
    EXPECT_NE(downloader->getPlaylist(), nullptr);
    EXPECT_FALSE(downloader->isDownloadFinished());
}

}  // namespace
}  // namespace yv::core::downloads
