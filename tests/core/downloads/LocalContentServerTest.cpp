/*
 * Downloads small DASH presentations from origins that the tests run themselves, then checks over
 * HTTP that the local server answers from the download file. Apart from the manifest, an origin
 * makes each body from its request target, so a test can work out what a URL must return without
 * asking the origin again. The main path is to fill a database file through a MediaDownloader, let
 * that downloader go, open the same file with LocalContentServer and compare its answers with the
 * recomputed bodies. Other tests cover paths that name no item, unfinished downloads, the order of
 * start and stop, and byte ranges.
 */
#include "core/downloads/LocalContentServer.h"

#include <gtest/gtest.h>

#include <map>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/YVException.h"
#include "core/dataaccess/DataSource.h"
#include "core/downloads/UrlReference.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/utils/Url.h"
#include "support/LogCapture.h"

namespace yv::core::downloads {
namespace {

using media::playlist::MediaTrack;
using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;
using media::playlist::dash::DashMediaPlaylist;
using test::OriginAnswer;

/// Absolute, rooted, dotted, escaped and queried references, Representation BaseURLs, and items on a
/// second origin.
const char* const AwkwardManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static">
  <Period duration="PT4S">
    <BaseURL>{CDN}/cdn/x/</BaseURL>
    <AdaptationSet contentType="video" mimeType="video/mp4">
      <SegmentTemplate timescale="1000" initialization="../common/$RepresentationID$-init.mp4" media="seg%20$RepresentationID$-$Time$.m4s?v=1">
        <SegmentTimeline><S t="0" d="2000" r="1"/></SegmentTimeline>
      </SegmentTemplate>
      <Representation id="v1" bandwidth="800000" width="640" height="360"/>
      <Representation id="v2" bandwidth="1600000" width="1280" height="720"/>
    </AdaptationSet>
    <AdaptationSet contentType="text" mimeType="text/vtt">
      <Representation id="t1" bandwidth="1000"><BaseURL>captions/en.vtt</BaseURL></Representation>
    </AdaptationSet>
  </Period>
  <Period duration="PT4S">
    <AdaptationSet contentType="audio" mimeType="audio/mp4">
      <SegmentTemplate timescale="1000" initialization="/root/$RepresentationID$/init.mp4" media="/root/$RepresentationID$/$Time$.m4s">
        <SegmentTimeline><S t="0" d="2000" r="1"/></SegmentTimeline>
      </SegmentTemplate>
      <Representation id="r1" bandwidth="128000"/>
      <Representation id="r2" bandwidth="64000"><BaseURL>{CDN}/alt/</BaseURL></Representation>
    </AdaptationSet>
  </Period>
</MPD>
)";

/// The manifest's origin and a second one; both serve a generated body for every other target.
struct Origins {
    // The handler of main keeps this and uses it on each request, so an Origins object must stay
    // where it was built. It can name main itself because it runs only once a request arrives,
    // when both origins have their ports.
    explicit Origins(std::string manifestText)
        : manifest(std::move(manifestText)),
          cdn([](const std::string& target) {
              return OriginAnswer{200, test::generatedBody(target)};
          }),
          main([this](const std::string& target) {
              // A mistaken URL gets 200 as well, with the body of the mistaken target, so it does
              // not fail the download; it has to show up when bodies are compared.
              if (target != "/a/b/m.mpd") return OriginAnswer{200, test::generatedBody(target)};
              return OriginAnswer{200, test::withOrigin(replaceCdn(manifest), main.url(""))};
          }) {}

    // Takes the text by value and leaves the stored manifest with its placeholders. The search
    // restarts at the front after each replacement and ends because the inserted URL holds no
    // {CDN}; 5 is the length of that placeholder.
    std::string replaceCdn(std::string text) const {
        for (auto at = text.find("{CDN}"); at != std::string::npos; at = text.find("{CDN}")) {
            text.replace(at, 5, cdn.url(""));
        }
        return text;
    }
    std::string manifestUrl() const { return main.url("/a/b/m.mpd"); }
    void stop() {
        main.stop();
        cdn.stop();
    }

    // Members are initialised in this order and destroyed in reverse: the handler of main reads
    // manifest and cdn, so main comes last and goes first.
    std::string manifest;
    test::ContentOrigin cdn;
    test::ContentOrigin main;
};

/// Downloads the audio track a1 of the relative manifest into the file; the origins are gone after.
void downloadAudioTrack(const std::string& path) {
    // Declared before the downloader and so destroyed after it: the origins outlive the object
    // that fetches from them.
    Origins origins(test::RelativeManifest);
    auto downloader = test::downloaderWithManifest(path, origins.manifestUrl());
    test::downloadTracks(*downloader, {"a1"});
}

// The id doubles as the name, and a subtitle gets a bitrate of 0 where other types get 64000.
std::shared_ptr<SideloadTrack> sideloaded(const std::string& id, const std::string& url, MediaTrackType type) {
    auto track = std::make_shared<SideloadTrack>(id);
    track->setUrl(url);
    track->setType(type);
    track->setName(id);
    track->setBitrate(type == MediaTrackType::Subtitle ? 0 : 64000);
    return track;
}

/// What a player asks the local server for, track by track: every URL of the served manifest.
std::map<std::string, std::vector<std::string>> playerTargets(const std::string& served, const std::string& local) {
    std::map<std::string, std::vector<std::string>> targets;
    DashMediaPlaylist playlist(served);
    for (const auto& track : playlist.getTracks()) {
        // A track whose id was seen before, as in a later Period, adds to the same list.
        // originBodies groups in the same way, so entry i on one side belongs to entry i on the
        // other.
        auto& list = targets[track->getId()];
        // Resolves against the manifest's own URL, as a player does. Only the request target is
        // kept, so a leftover reference to another host would not show here; expectServedOffline
        // searches the manifest for the origins' URLs first.
        list.push_back(UrlReference::requestTarget(UrlReference::resolve(local, track->getUrl())));
        for (const auto& chunk : track->getChunks()) {
            list.push_back(UrlReference::requestTarget(UrlReference::resolve(local, chunk->getUrl())));
        }
    }
    return targets;
}

/// What the origins served for the same items, in the same order.
std::map<std::string, std::vector<std::string>> originBodies(MediaDownloader& downloader) {
    std::map<std::string, std::vector<std::string>> bodies;
    // Rebuilds the item's full URL at the origin and generates the body for its path and query.
    // Nothing is requested, so this works after the origins have stopped.
    auto bodyOf = [&](const std::string& text) {
        return test::generatedBody(utils::Url(downloader.composeFullOriginalUrlIfNeeded(text)->str()).request_target());
    };
    for (const auto& track : downloader.getScheduledTracks()) {
        auto& list = bodies[track->getId()];
        list.push_back(bodyOf(track->getUrl()));
        for (const auto& chunk : track->getChunks()) list.push_back(bodyOf(chunk->getUrl()));
    }
    return bodies;
}

// The ids may come in any order, since they are sorted before the comparison. An ASSERT that fails
// leaves only this helper, not the test that called it.
void expectServedOffline(const std::string& manifest, const std::vector<std::string>& ids, bool withSideloads) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    Origins origins(manifest);
    {
        auto downloader = test::downloaderWithManifest(path, origins.manifestUrl());
        if (withSideloads) {
            downloader->downloadTrack(
                sideloaded("subs-en", origins.cdn.url("/subs/en.vtt?lang=en"), MediaTrackType::Subtitle));
            downloader->downloadTrack(sideloaded("commentary", origins.cdn.url("/extra/c.m4a"), MediaTrackType::Audio));
        }
        test::downloadTracks(*downloader, ids);
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    const auto mainOrigin = origins.main.url("");
    const auto cdnOrigin = origins.cdn.url("");
    // From here on a correct body can come only from the download file.
    origins.stop();

    test::LogCapture log;
    auto server = LocalContentServer::create(path);
    server->start();
    // std::stoi throws on an empty string, so a URL without a port becomes -1 here instead of
    // ending the test with an exception.
    const int port =
        utils::Url(server->getLocalUrl()).port().empty() ? -1 : std::stoi(utils::Url(server->getLocalUrl()).port());
    const auto manifestAnswer = test::httpGet(port, "/master.mpd");
    ASSERT_EQ(manifestAnswer.status, 200);
    EXPECT_EQ(manifestAnswer.body.find(mainOrigin), std::string::npos) << manifestAnswer.body;
    EXPECT_EQ(manifestAnswer.body.find(cdnOrigin), std::string::npos) << manifestAnswer.body;

    const auto targets = playerTargets(manifestAnswer.body, server->getLocalUrl());
    // A second reader of the file supplies the expected side: the origin's URLs of the scheduled
    // tracks, against the URLs in the served manifest.
    auto reader = MediaDownloader::create(path);
    const auto expected = originBodies(*reader);
    std::vector<std::string> servedIds;
    // A map iterates in key order, so these ids come out sorted and the expected ones must be
    // sorted too.
    for (const auto& entry : targets) servedIds.push_back(entry.first);
    std::vector<std::string> expectedIds = ids;
    // Only the subtitle joins the expected ids: the side-loaded audio track is downloaded but must
    // be absent from the manifest, which the log check below confirms.
    if (withSideloads) expectedIds.push_back("subs-en");
    std::sort(expectedIds.begin(), expectedIds.end());
    EXPECT_EQ(servedIds, expectedIds);
    for (const auto& entry : targets) {
        const auto& bodies = expected.at(entry.first);
        // Must stop on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(entry.second.size(), bodies.size()) << entry.first;
        for (size_t i = 0; i < bodies.size(); ++i) {
            const auto answer = test::httpGet(port, entry.second[i]);
            EXPECT_EQ(answer.status, 200) << entry.second[i];
            EXPECT_EQ(answer.body, bodies[i]) << entry.second[i];
        }
    }
    if (withSideloads) {
        EXPECT_EQ(log.count("Leaving side-loaded track commentary out"), 1u);
    }
    // The server logs this when it finds nothing for a path, so zero means that each requested URL
    // named a stored item.
    EXPECT_EQ(log.count("Returning null or empty binary data"), 0u);
    server->stop();
}

TEST(LocalContentServer, ServesTheChosenTracksOfARelativeManifestWithTheOriginGone) {
    expectServedOffline(test::RelativeManifest, {"a1", "v1"}, false);
}

TEST(LocalContentServer, ServesEveryUrlAPlayerDerivesFromAnAwkwardManifestAndItsSideloadedSubtitles) {
    // v2 is not chosen and must be missing from the served manifest. Each timeline entry t=0
    // d=2000 r=1 stands for two segments, at 0 and 2000, which fill the four-second Period.
    expectServedOffline(AwkwardManifest, {"r1", "r2", "t1", "v1"}, true);
}

TEST(LocalContentServer, AnswersAnItemOnlyAtAPathThatNamesIt) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    std::string cdnAuthority;
    {
        Origins origins(test::RelativeManifest);
        // Kept as text because the origins are gone when the cases below are built.
        cdnAuthority = "127.0.0.1:" + std::to_string(origins.cdn.port());
        auto downloader = test::downloaderWithManifest(path, origins.manifestUrl());
        downloader->downloadTrack(sideloaded("en", origins.main.url("/a/b/subs/en.vtt"), MediaTrackType::Subtitle));
        downloader->downloadTrack(sideloaded("fr", origins.cdn.url("/elsewhere/fr.vtt"), MediaTrackType::Subtitle));
        test::downloadTracks(*downloader, {"a1"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    auto server = LocalContentServer::create(path);
    server->start();
    const auto port = std::stoi(utils::Url(server->getLocalUrl()).port());
    // An item beneath the manifest's folder /a/b/ answers at its whole path and at its path
    // relative to that folder. One on the second origin answers at its own path and behind
    // /_origin with scheme and authority. Escapes are compared decoded: %69 is i, so %69nit.mp4
    // finds init.mp4, while %zz is no escape and finds nothing. A bare file name or an added empty
    // query does not match either.
    const struct {
        std::string request;
        const char* originTarget;  // null: nothing is served
    } cases[] = {
        {"/a/b/audio/a1/init.mp4", "/a/b/audio/a1/init.mp4"},
        {"/a/b/audio/a1/%69nit.mp4", "/a/b/audio/a1/init.mp4"},
        {"/audio/a1/init.mp4", "/a/b/audio/a1/init.mp4"},
        {"/audio/a1/seg-4000.m4s", "/a/b/audio/a1/seg-4000.m4s"},
        {"/a/b/subs/en.vtt", "/a/b/subs/en.vtt"},
        {"/subs/en.vtt", "/a/b/subs/en.vtt"},
        {"/_origin/http/" + cdnAuthority + "/elsewhere/fr.vtt", "/elsewhere/fr.vtt"},
        {"/elsewhere/fr.vtt", "/elsewhere/fr.vtt"},
        // Only part of an item's URL, or none of it.
        {"/", nullptr},
        {"/en.vtt", nullptr},
        {"/fr.vtt", nullptr},
        {"/init.mp4", nullptr},
        {"/a1/init.mp4", nullptr},
        {"/a/b/audio/a1/init.mp4?", nullptr},
        {"/a/b/audio/a1/init.mp%zz", nullptr},
    };
    for (const auto& c : cases) {
        const auto answer = test::httpGet(port, c.request);
        EXPECT_EQ(answer.status, c.originTarget ? 200 : 404) << c.request;
        EXPECT_EQ(answer.body, c.originTarget ? test::generatedBody(c.originTarget) : "") << c.request;
    }
    server->stop();
}

TEST(LocalContentServer, RefusesADownloadThatIsNotFinished) {
    test::TemporaryDirectory directory;
    EXPECT_THROW(LocalContentServer::create(directory.file("empty.db")), YVException);
    Origins origins(test::RelativeManifest);
    const auto path = directory.file("d.db");
    {
        auto downloader = test::downloaderWithManifest(path, origins.manifestUrl());
        // Nothing waits for the files, and the downloader goes at the end of this block, so the
        // choice of v1 is stored without a finished download.
        downloader->downloadTrack(test::trackWithId(*downloader, "v1"));
    }
    // As an older version killed between the writes of its first choice left it: a manifest, no track.
    const auto unchosen = directory.file("unchosen.db");
    auto store = dataaccess::DataSource::create(unchosen);
    // The explicit std::string gives both pairs one type, which a braced list in a range-for
    // needs.
    for (const auto& entry : {std::make_pair("playlist", std::string(test::RelativeManifest)),
                              std::make_pair("playlistUrl", origins.manifestUrl())}) {
        store->Persist("user", std::make_shared<dataaccess::DataSource::Row>(
                                   dataaccess::DataSource::Row{{entry.first, entry.second}}));
    }
    // Shows that the hand-written rows are read as a manifest, so the refusal below comes from the
    // missing choice of tracks and not from an unreadable store.
    ASSERT_NE(MediaDownloader::create(unchosen)->getPlaylist(), nullptr);
    for (const auto& file : {path, unchosen}) {
        // Caught by hand instead of with EXPECT_THROW, so that the message can be compared too.
        try {
            LocalContentServer::create(file);
            ADD_FAILURE() << "an unfinished download was served: " << file;
        } catch (const YVException& e) {
            EXPECT_STREQ(e.what(), "MediaDownloader is not at finished state");
        }
    }
}

TEST(LocalContentServer, StartsAndStopsOnceAndAnswersAPathThatNamesNoItemWith404) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    downloadAudioTrack(path);
    auto server = LocalContentServer::create(path);
    // Until start() the URL carries the port -1, so a client must read it after the start.
    EXPECT_EQ(server->getLocalUrl(), "http://127.0.0.1:-1/master.mpd");
    EXPECT_THROW(server->stop(), YVException);
    server->start();
    EXPECT_THROW(server->start(), YVException);
    const auto port = std::stoi(utils::Url(server->getLocalUrl()).port());
    // Captured only after the start, so the count below covers just the one request for an unknown
    // path.
    test::LogCapture log;
    const auto answer = test::httpGet(port, "/a/b/nothing.m4s");
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(log.count("Returning null or empty binary data"), 1u);
    // The manifest is also found beneath another folder and with a query; it lists a1, which was
    // chosen, and not v1.
    const auto manifest = test::httpGet(port, "/x/master.mpd?t=1");
    EXPECT_NE(manifest.body.find("a1"), std::string::npos);
    EXPECT_EQ(manifest.body.find("v1"), std::string::npos);
    server->stop();
}

// A player reads the manifest from its start and then asks past its end; it reads a chunk in parts.
TEST(LocalContentServer, ServesRangesOfTheManifestAndOfStoredItems) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    downloadAudioTrack(path);
    auto server = LocalContentServer::create(path);
    server->start();
    const auto port = std::stoi(utils::Url(server->getLocalUrl()).port());
    const auto manifest = test::httpGet(port, "/master.mpd").body;
    const auto length = std::to_string(manifest.size());
    const auto fromStart = test::httpGet(port, "/master.mpd", "Range: bytes=0-\r\n");
    // A range that covers the whole body is still answered as partial content, not with 200.
    EXPECT_EQ(fromStart.status, 206);
    EXPECT_EQ(fromStart.body, manifest);
    // The last position is inclusive: a manifest of 1000 bytes gives 0-999/1000.
    EXPECT_NE(fromStart.head.find("Content-Range: bytes 0-" + std::to_string(manifest.size() - 1) + "/" + length),
              std::string::npos);
    // Positions count from 0, so one equal to the length is the first past the end. The 416 answer
    // still states the length, after an asterisk in place of a range.
    const auto pastTheEnd = test::httpGet(port, "/master.mpd", "Range: bytes=" + length + "-\r\n");
    EXPECT_EQ(pastTheEnd.status, 416);
    EXPECT_NE(pastTheEnd.head.find("Content-Range: bytes */" + length + "\r\n"), std::string::npos);

    const std::string chunk = "/a/b/audio/a1/seg-2000.m4s";
    const auto whole = test::generatedBody(chunk);
    // Bytes 10-19 exist only in a body of at least 20 bytes.
    ASSERT_GT(whole.size(), 20u);
    const auto part = test::httpGet(port, chunk, "Range: bytes=10-19\r\n");
    EXPECT_EQ(part.status, 206);
    // Both ends of a range count, so 10-19 is ten bytes.
    EXPECT_EQ(part.body, whole.substr(10, 10));
    // Without a first position the number is a length from the end: the last seven bytes.
    const auto tail = test::httpGet(port, chunk, "Range: bytes=-7\r\n");
    EXPECT_EQ(tail.body, whole.substr(whole.size() - 7));
    // One segment past the last, as players ask for it.
    EXPECT_EQ(test::httpGet(port, "/a/b/audio/a1/seg-6000.m4s").status, 404);
    server->stop();
}

}  // namespace
}  // namespace yv::core::downloads
