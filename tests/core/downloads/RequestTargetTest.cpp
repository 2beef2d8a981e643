/*
 * Checks which request targets the downloader sends for the URLs in a DASH manifest, and that the
 * offline server then returns the right bytes for each item. Local origins record what they are
 * asked for and answer items with a body generated from the target, so a mixed-up item shows in
 * its content. The downloading tests fetch the manifest, choose tracks, wait for the download,
 * close the downloader and read the database back through LocalContentServer. Others expect a
 * refusal, or open databases kept as test data. Item lists are sorted before comparison, because
 * their order is not part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "EscapedUrlFixture.h"
#include "core/YVException.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "core/downloads/UrlReference.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/utils/Url.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using media::playlist::dash::DashMediaPlaylist;
using test::OriginAnswer;

// Handlers compare against this exact text, so a manifest asked for in another spelling is not
// answered with the manifest.
const char* const ManifestTarget = "/m/manifest.mpd";

/// One video track of one segment; the BaseURLs and templates are those of a row below.
std::string manifestWith(const std::string& periodBase, const std::string& setBase, const std::string& id,
                         const std::string& representationBase, const std::string& init, const std::string& media) {
    // An empty text gives no element at all, so that level leaves the base URL unchanged. Other
    // text goes in as it is and must already be valid XML, with an ampersand written as an entity.
    auto base = [](const std::string& text) {
        return text.empty() ? std::string() : "<BaseURL>" + text + "</BaseURL>";
    };
    // The presentation lasts 2 seconds and a segment lasts 2000 / 1000 = 2 seconds, so $Number$
    // takes the single value 1. A manifest built here therefore names two items, the
    // initialization and one segment.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static" mediaPresentationDuration="PT2S">
  <Period duration="PT2S">)" +
           base(periodBase) + R"(
    <AdaptationSet contentType="video" mimeType="video/mp4">)" +
           base(setBase) + R"(
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" initialization=")" +
           init + R"(" media=")" + media + R"("/>
      <Representation id=")" +
           id + R"(" bandwidth="800000" width="640" height="360">)" + base(representationBase) + R"(</Representation>
    </AdaptationSet>
  </Period>
</MPD>
)";
}

/// The port of the local server's URL.
int portOf(LocalContentServer& server) {
    return std::stoi(utils::Url(server.getLocalUrl()).port());
}

/// The request targets of every item of the served copy, resolved against the local server's URL.
std::vector<std::string> servedTargets(const std::string& served, const std::string& local) {
    std::vector<std::string> targets;
    // The served manifest is parsed again and its URLs are resolved against the server's address,
    // as a player would do. For a segmented track, the track's own URL is the initialization item
    // and is not among the chunks, so it is added separately.
    DashMediaPlaylist playlist(served);
    for (const auto& track : playlist.getTracks()) {
        targets.push_back(UrlReference::requestTarget(UrlReference::resolve(local, track->getUrl())));
        for (const auto& chunk : track->getChunks()) {
            targets.push_back(UrlReference::requestTarget(UrlReference::resolve(local, chunk->getUrl())));
        }
    }
    return targets;
}

/// The bodies that a player gets for every item the served copy names, as a sorted list.
std::vector<std::string> bodiesServedOffline(const std::string& path) {
    auto server = LocalContentServer::create(path);
    server->start();
    const int port = portOf(*server);
    std::vector<std::string> bodies;
    const auto manifest = test::httpGet(port, "/master.mpd");
    // EXPECT is used here because ASSERT returns without a value, which a function returning a
    // vector cannot do.
    EXPECT_EQ(manifest.status, 200);
    for (const auto& target : servedTargets(manifest.body, server->getLocalUrl())) {
        const auto answer = test::httpGet(port, target);
        EXPECT_EQ(answer.status, 200) << target << "\n" << manifest.body;
        bodies.push_back(answer.body);
    }
    server->stop();
    // generatedBodies sorts too, so the two lists compare by content alone. Duplicates stay, so an
    // item served twice in place of another still makes them differ.
    std::sort(bodies.begin(), bodies.end());
    return bodies;
}

// Gives what bodiesServedOffline should return when the origin answered each of these targets with
// its generated body. The result is sorted, so callers may pass the targets in any order.
std::vector<std::string> generatedBodies(const std::vector<std::string>& targets) {
    std::vector<std::string> bodies;
    for (const auto& target : targets) bodies.push_back(test::generatedBody(target));
    std::sort(bodies.begin(), bodies.end());
    return bodies;
}

// What the origin receives, byte for byte, for references as packagers and CDNs write them. The
// expected targets are the references resolved by RFC 3986 section 5.2 and changed only as its
// section 6.2.2 allows, with bytes outside the URI syntax escaped as RFC 3987 section 3.1 maps them.
TEST(RequestTarget, TheOriginIsAskedForWhatTheManifestNamesAndAPlayerGetsItOffline) {
    // Trace of the row with three bases: the manifest at /m/manifest.mpd gives /m/, then p%2Fq/,
    // c%3Bd/ and r%2Bs/ are appended in turn, and $RepresentationID$-$Number$.m4s becomes
    // v1-1.m4s. The result is /m/p%2Fq/c%3Bd/r%2Bs/v1-1.m4s. The escapes stay, because a decoded
    // %2F would become a path separator.
    const struct {
        // May be relative, rooted or absolute. {ORIGIN} is replaced by the origin's address when
        // the manifest is served, and a query on a base, such as ?ignored=1, does not reach the
        // items.
        const char* periodBase;
        const char* setBase;
        // Fills $RepresentationID$ and also picks the track to download. The row with a non-ASCII
        // id shows that bytes brought in by substitution are escaped as well: E9 9F B3 becomes
        // %E9%9F%B3.
        const char* id;
        const char* representationBase;
        const char* init;
        const char* media;
        // The expected targets without the host, initialization first and segment second. A bare ?
        // at the end is kept, because an empty query and no query make different URLs.
        std::vector<std::string> targets;
    } cases[] = {
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$/a%2Fb-$Number$.m4s",
         {"/m/v1.mp4", "/m/v1/a%2Fb-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$/a%2Bb-$Number$.m4s",
         {"/m/v1.mp4", "/m/v1/a%2Bb-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$/a%3Bb-$Number$.m4s",
         {"/m/v1.mp4", "/m/v1/a%3Bb-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$-$Number$.m4s?sig=ab%2Bcd%2Fef%3D%3D",
         {"/m/v1.mp4", "/m/v1-1.m4s?sig=ab%2Bcd%2Fef%3D%3D"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4?hdnea=exp=1700000000~acl=%2F*~hmac=9f3a",
         "$RepresentationID$-$Number$.m4s",
         {"/m/v1.mp4?hdnea=exp=1700000000~acl=%2F*~hmac=9f3a", "/m/v1-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$-$Number$.m4s?a=x%3Dy",
         {"/m/v1.mp4", "/m/v1-1.m4s?a=x%3Dy"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$-$Number$.m4s?a=&amp;b=1",
         {"/m/v1.mp4", "/m/v1-1.m4s?a=&b=1"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$-$Number$.m4s?a=1;b=2",
         {"/m/v1.mp4", "/m/v1-1.m4s?a=1;b=2"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4?",
         "$RepresentationID$-$Number$.m4s?",
         {"/m/v1.mp4?", "/m/v1-1.m4s?"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "a+b/$RepresentationID$-$Number$.m4s?q=a+b",
         {"/m/v1.mp4", "/m/a+b/v1-1.m4s?q=a+b"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "vid\xC3\xA9o/$RepresentationID$-$Number$.m4s",
         {"/m/v1.mp4", "/m/vid%C3%A9o/v1-1.m4s"}},
        {"",
         "",
         "\xE9\x9F\xB3\xE5\xA3\xB0",
         "",
         "$RepresentationID$/i.mp4",
         "$RepresentationID$/s-$Number$.m4s",
         {"/m/%E9%9F%B3%E5%A3%B0/i.mp4", "/m/%E9%9F%B3%E5%A3%B0/s-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "a b-$RepresentationID$-$Number$.m4s",
         {"/m/v1.mp4", "/m/a%20b-v1-1.m4s"}},
        // The equivalences that normalising may apply: case of an escape, escaped unreserved
        // characters, dot segments; and a fragment, which is never sent.
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$/a%2fb-$Number$.m4s",
         {"/m/v1.mp4", "/m/v1/a%2Fb-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "%7Eu/$RepresentationID$.mp4",
         "%7Eu/$RepresentationID$-$Number$.m4s",
         {"/m/~u/v1.mp4", "/m/~u/v1-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "x/../$RepresentationID$.mp4",
         "x/./y/../$RepresentationID$-$Number$.m4s",
         {"/m/v1.mp4", "/m/x/v1-1.m4s"}},
        {"",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4#t=0",
         "$RepresentationID$-$Number$.m4s#t=1",
         {"/m/v1.mp4", "/m/v1-1.m4s"}},
        // BaseURLs at every level, relative, rooted and absolute.
        {"p%2Fq/",
         "c%3Bd/",
         "v1",
         "r%2Bs/",
         "$RepresentationID$.mp4",
         "$RepresentationID$-$Number$.m4s",
         {"/m/p%2Fq/c%3Bd/r%2Bs/v1.mp4", "/m/p%2Fq/c%3Bd/r%2Bs/v1-1.m4s"}},
        {"/root%20dir/",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4?k=%2F",
         "$RepresentationID$-$Number$.m4s",
         {"/root%20dir/v1.mp4?k=%2F", "/root%20dir/v1-1.m4s"}},
        {"{ORIGIN}/abs%2Fx/?ignored=1",
         "",
         "v1",
         "",
         "$RepresentationID$.mp4",
         "$RepresentationID$-$Number$.m4s?e=",
         {"/abs%2Fx/v1.mp4", "/abs%2Fx/v1-1.m4s?e="}},
    };
    for (const auto& c : cases) {
        const auto manifest = manifestWith(c.periodBase, c.setBase, c.id, c.representationBase, c.init, c.media);
        SCOPED_TRACE(c.media);
        // Declared empty and assigned afterwards because the handler needs the origin's own URL.
        // The handler captures the pointer by reference and reads it when a request arrives, which
        // is after the assignment.
        std::unique_ptr<test::ContentOrigin> origin;
        origin = std::make_unique<test::ContentOrigin>([&](const std::string& target) {
            if (target == ManifestTarget) return OriginAnswer{200, test::withOrigin(manifest, origin->url(""))};
            return OriginAnswer{200, test::generatedBody(target)};
        });
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        {
            // The inner block closes this downloader before the offline server opens the same
            // database.
            auto downloader = test::downloaderWithManifest(path, origin->url(ManifestTarget));
            test::downloadTracks(*downloader, {c.id});
            EXPECT_TRUE(downloader->isDownloadFinished());
        }
        auto asked = origin->requests();
        // No item is known before the manifest arrives, so the first entry is the manifest's
        // request and is dropped.
        asked.erase(asked.begin());
        std::sort(asked.begin(), asked.end());
        auto expected = c.targets;
        std::sort(expected.begin(), expected.end());
        // Whole lists are compared, so a missing, an extra or a repeated request fails the row.
        EXPECT_EQ(asked, expected);
        origin->stop();
        // With the origin stopped, these bodies can come only from the database.
        EXPECT_EQ(bodiesServedOffline(path), generatedBodies(c.targets));
    }
}

TEST(RequestTarget, TheManifestIsAskedForAsTheApplicationWroteItAndItsQueryIsKept) {
    // The query holds escaped characters, an empty value and a semicolon, so splitting it into
    // parameters and joining them again could easily change it.
    const std::string target = "/m/manifest.mpd?token=a%2Fb%3D%3D&e=&x=1;y=2";
    const auto manifest = manifestWith("", "", "v1", "", "$RepresentationID$.mp4", "$RepresentationID$-$Number$.m4s");
    test::ContentOrigin origin([&](const std::string& asked) {
        if (asked == target) return OriginAnswer{200, manifest};
        // rfind with position 0 tests for a prefix. A manifest request in another spelling, for
        // instance with the query dropped, gets 404 instead of a manifest.
        return OriginAnswer{asked.rfind("/m/manifest.mpd", 0) == 0 ? 404 : 200, test::generatedBody(asked)};
    });
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        // The fragment is part of what the application passes, but it must appear neither in the
        // request nor in the reference checked below.
        auto downloader = test::downloaderWithManifest(path, origin.url(target) + "#start");
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::downloadTracks(*downloader, {"v1"});
        EXPECT_TRUE(downloader->isDownloadFinished());
        EXPECT_EQ(downloader->getPlaylistUrl()->reference(), origin.url(target));
    }
    auto asked = origin.requests();
    // The first entry stays in place so that the manifest is checked as the first request. Among
    // the rest, a hyphen sorts before a dot, which puts v1-1.m4s ahead of v1.mp4.
    std::sort(asked.begin() + 1, asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{target, "/m/v1-1.m4s", "/m/v1.mp4"}));
    // A new downloader reads the reference from the database, so the query has to survive storage
    // and not just stay in memory.
    EXPECT_EQ(MediaDownloader::create(path)->getPlaylistUrl()->reference(), origin.url(target));
}

TEST(RequestTarget, ARedirectIsNotFollowedAndItsLocationNeverAsked) {
    test::ContentOrigin origin([&](const std::string& target) {
        // Every other target succeeds, so following the Location would show up as an extra
        // recorded request rather than as one more failure.
        if (target != "/m/manifest.mpd?a=%2F") return OriginAnswer{200, test::generatedBody(target)};
        OriginAnswer moved{302, ""};
        moved.fields = "Location: real%2Fm.mpd?t=a%2Bb\r\n";
        return moved;
    });
    test::TemporaryDirectory directory;
    auto downloader = MediaDownloader::create(directory.file("d.db"));
    // The events are attached before downloadPlaylist is called, so that no failure is reported
    // unseen.
    test::DownloadEvents events(*downloader);
    downloader->downloadPlaylist(std::make_shared<utils::Url>(origin.url("/m/manifest.mpd?a=%2F")));
    // ASSERT keeps the next line from indexing an empty list when no failure arrives within ten
    // seconds.
    ASSERT_TRUE(test::pumpUntil([&] { return !events.retrievalFailures.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(events.retrievalFailures[0]->getErrorCode(), 205);
    // Each of the three attempts asks for the manifest, and none for where it moved.
    EXPECT_EQ(origin.requests(), std::vector<std::string>(3, "/m/manifest.mpd?a=%2F"));
}

TEST(RequestTarget, AMalformedEscapeRefusesItsTrackByNameAndNothingIsAsked) {
    // Only the segment name is malformed. The initialization URL is valid, so the test also shows
    // that a track is refused as a whole.
    const auto manifest =
        manifestWith("", "", "v1", "", "$RepresentationID$.mp4", "s%zz-$RepresentationID$-$Number$.m4s");
    test::ContentOrigin origin([&](const std::string& target) {
        return OriginAnswer{200, target == ManifestTarget ? manifest : test::generatedBody(target)};
    });
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    auto downloader = test::downloaderWithManifest(path, origin.url(ManifestTarget));
    try {
        // The escape is checked inside this call and not during a later transfer, so the exception
        // reaches the caller directly.
        downloader->downloadTrack(test::trackWithId(*downloader, "v1"));
        ADD_FAILURE() << "the track was chosen";
    } catch (const std::exception& e) {
        // The message quotes the bad escape and the complete URL, with the template filled in and
        // resolved: s%zz-$RepresentationID$-$Number$.m4s appears as /m/s%zz-v1-1.m4s on the
        // origin.
        EXPECT_NE(
            std::string(e.what()).find("Invalid percent encoding '%zz' in '" + origin.url("/m/s%zz-v1-1.m4s") + "'"),
            std::string::npos)
            << e.what();
    }
    // The refusal must leave nothing scheduled, not even the valid initialization item.
    EXPECT_TRUE(downloader->getScheduledTracks().empty());
    EXPECT_EQ(origin.requests(), std::vector<std::string>{ManifestTarget});
}

// The ad Period on one CDN, the content on another, both under /dash/ with the same names (one by
// a relative template, one by a rooted one).
TEST(RequestTarget, TwoPeriodsOnTwoHostsWithTheSamePathsAreServedApart) {
    // Both Periods use Representation id v and the path /dash/, so their items differ by host
    // alone. Each lasts 4 seconds in 2-second segments, which gives an initialization and two
    // segments, six items in total.
    const std::string manifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static" mediaPresentationDuration="PT8S">
  <Period id="ad" duration="PT4S">
    <BaseURL>{AD}/dash/</BaseURL>
    <AdaptationSet contentType="video" mimeType="video/mp4">
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" initialization="init-$RepresentationID$.mp4" media="seg-$Number$.m4s?r=$RepresentationID$"/>
      <Representation id="v" bandwidth="800000" width="640" height="360"/>
    </AdaptationSet>
  </Period>
  <Period id="content" duration="PT4S">
    <BaseURL>{CONTENT}/dash/</BaseURL>
    <AdaptationSet contentType="video" mimeType="video/mp4">
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" initialization="init-$RepresentationID$.mp4" media="/dash/seg-$Number$.m4s?r=$RepresentationID$"/>
      <Representation id="v" bandwidth="800000" width="640" height="360"/>
    </AdaptationSet>
  </Period>
</MPD>
)";
    // The prefix tells the hosts apart: /dash/init-v.mp4 gets one body here and another from the
    // content origin, although the target is the same.
    test::ContentOrigin ad([](const std::string& target) {
        return OriginAnswer{200, test::generatedBody("ad" + target)};
    });
    test::ContentOrigin content([](const std::string& target) {
        return OriginAnswer{200, test::generatedBody("content" + target)};
    });
    // Only the manifest is found here, so an item resolved against the manifest's host instead of
    // its Period's BaseURL gets 404.
    test::ContentOrigin main([&](const std::string& target) {
        std::string text = manifest;
        // The counts 4 and 9 are the lengths of the two placeholders. Each request fills a fresh
        // copy, so the template itself keeps them.
        text.replace(text.find("{AD}"), 4, ad.url(""));
        text.replace(text.find("{CONTENT}"), 9, content.url(""));
        return OriginAnswer{target == ManifestTarget ? 200 : 404, text};
    });
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        auto downloader = test::downloaderWithManifest(path, main.url(ManifestTarget));
        // This one id has to bring in the items of both Periods, as the six bodies expected below
        // require.
        test::downloadTracks(*downloader, {"v"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    ad.stop();
    content.stop();
    main.stop();
    std::vector<std::string> expected;
    // Builds the same prefix and target that the two handlers use. In the content Period the media
    // template starts with /dash/, which replaces the base path but keeps the host.
    for (const auto& origin : {"ad", "content"}) {
        for (const auto& name : {"/dash/init-v.mp4", "/dash/seg-1.m4s?r=v", "/dash/seg-2.m4s?r=v"}) {
            expected.push_back(std::string(origin) + name);
        }
    }
    // If items of the two hosts shared a key, one body would appear twice and the other would be
    // absent, so the sorted lists would differ.
    EXPECT_EQ(bodiesServedOffline(path), generatedBodies(expected));
}

// A file written before items were keyed by the text the manifest names: its items are stored under
// the text rebuilt from decoded components, which the origin was asked for then.
TEST(RequestTarget, AFileOfAnEarlierVersionIsFinishedResumesWithoutFetchingAndIsServedWhole) {
    const std::filesystem::path data = YV_DOWNLOADS_TEST_DATA;
    test::TemporaryDirectory directory;
    const auto path = directory.file("earlier.db");
    // The test works on a copy, so the kept database does not change when the downloader opens it.
    std::filesystem::copy_file(data / "escaped-urls-v1.db", path);
    std::vector<std::string> asked;
    // Holds one request target per line. The manifest's line is left out because the comparison at
    // the end covers items only.
    std::ifstream requests(data / "escaped-urls-v1.requests");
    for (std::string line; std::getline(requests, line);) {
        if (line.rfind("/media/manifest.mpd", 0) != 0) asked.push_back(line);
    }
    // Also stops the test when the list cannot be opened, since it is then empty.
    ASSERT_EQ(asked.size(), 7u);
    {
        auto downloader = MediaDownloader::create(path);
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        EXPECT_EQ(downloader->getScheduledTracks().size(), 3u);
        // Seven is an initialization and two segments for each of video and audio, plus one
        // subtitle file.
        EXPECT_EQ(downloader->getTotalChunksCount(), 7);
        EXPECT_EQ(downloader->getDownloadedChunksCount(), 7);
        EXPECT_TRUE(downloader->isDownloadFinished());
        // Nothing listens at the file's origin: a fetch would be scheduled at once and fail.
        downloader->start();
        // With nothing missing, start finds no work and leaves the downloader stopped.
        EXPECT_FALSE(downloader->isStarted());
        EXPECT_EQ(downloader->getScheduledChunksCount(), 0);
        EXPECT_TRUE(downloader->isDownloadFinished());
        // Counts alone do not show that the data can be found, so each chunk is read through the
        // lookup used now.
        for (const auto& track : downloader->getScheduledTracks()) {
            for (const auto& chunk : track->getChunks()) EXPECT_NE(downloader->readChunk(chunk), nullptr);
        }
    }
    // The stored bodies belong to the targets recorded in the list, so they are compared with
    // those and not with the targets that the served manifest names now.
    EXPECT_EQ(bodiesServedOffline(path), generatedBodies(asked));
}

// A file of an earlier version that stored one item for "a%2Fb/..." and "a/b/...": the key it has
// is the second's own, so the first is not taken to be stored, and the file is not finished.
TEST(RequestTarget, AnEarlierFileThatStoredTwoItemsAsOneIsNotFinished) {
    const std::filesystem::path data = YV_DOWNLOADS_TEST_DATA;
    test::TemporaryDirectory directory;
    const auto path = directory.file("earlier.db");
    std::filesystem::copy_file(data / "colliding-urls-v1.db", path);
    auto downloader = MediaDownloader::create(path);
    ASSERT_EQ(downloader->getScheduledTracks().size(), 2u);
    // Six items are named, and three are still to be fetched: those of the track whose URLs begin
    // with a%2Fb/.
    EXPECT_EQ(downloader->getTotalChunksCount(), 6);
    EXPECT_EQ(downloader->getScheduledChunksCount(), 3);
    EXPECT_FALSE(downloader->isDownloadFinished());
    for (const auto& track : downloader->getScheduledTracks()) {
        // A find result of 0 means that the URL starts with this text; the first chunk decides for
        // its whole track.
        const bool escaped = track->getChunks().front()->getUrl().find("a%2Fb/") == 0;
        for (const auto& chunk : track->getChunks()) {
            // An item must read as null exactly when its track is the escaped one. Data returned
            // there would be bytes that belong to a/b/.
            EXPECT_EQ(downloader->readChunk(chunk) == nullptr, escaped) << chunk->getUrl();
        }
    }
    // The server refuses an unfinished download when it is created, before any player could ask
    // for a missing item.
    EXPECT_THROW(LocalContentServer::create(path), YVException);
}

// The same presentation downloaded now: what the manifest names is asked for, and served.
TEST(RequestTarget, TheEarlierFilesManifestIsNowAskedForAsItIsWritten) {
    test::ContentOrigin origin([](const std::string& target) {
        // Any query is accepted for the manifest, so a changed one would not stop the download.
        // The check of the first request below catches it.
        if (target.rfind("/media/manifest.mpd", 0) == 0) return OriginAnswer{200, test::EscapedUrlManifest};
        return OriginAnswer{200, test::generatedBody(target)};
    });
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url(test::EscapedUrlManifestTarget));
        test::downloadTracks(*downloader, {"v1", "a1", "s1"});
        EXPECT_TRUE(downloader->isDownloadFinished());
    }
    // Written in manifest order: video, audio, subtitles. The escapes in paths and queries stay as
    // they are, and en.vtt? keeps its empty query.
    const std::vector<std::string> expected = {
        "/media/dash/v%3Bx/v1/init.mp4?hdnea=exp=1700000000~acl=%2F*~hmac=9f3a",
        "/media/dash/v%3Bx/v1/a%2Fb-1.m4s?sig=ab%2Bcd%2Fef%3D%3D",
        "/media/dash/v%3Bx/v1/a%2Fb-2.m4s?sig=ab%2Bcd%2Fef%3D%3D",
        "/media/dash/au%3Bdio/a1-i.mp4?a=1;b=2",
        "/media/dash/au%3Bdio/a1/a%2Bb-1.m4s?a=x%3Dy&e=&b=1",
        "/media/dash/au%3Bdio/a1/a%2Bb-2.m4s?a=x%3Dy&e=&b=1",
        "/media/dash/subs/en.vtt?",
    };
    auto asked = origin.requests();
    EXPECT_EQ(asked.front(), test::EscapedUrlManifestTarget);
    asked.erase(asked.begin());
    std::sort(asked.begin(), asked.end());
    // Sorting a copy leaves the list above in its readable order; generatedBodies sorts its own
    // result.
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(asked, sorted);
    origin.stop();
    EXPECT_EQ(bodiesServedOffline(path), generatedBodies(expected));
}

}  // namespace
}  // namespace yv::core::downloads
