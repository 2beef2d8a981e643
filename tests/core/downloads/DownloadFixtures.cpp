/*
 * Provides a manifest, rewrites of manifest text, helpers that drive a MediaDownloader and a small
 * HTTP client. downloaderWithManifest creates a downloader and pumps the main queue until its
 * playlist has come or failed; downloadTracks then looks up tracks by id in that playlist, chooses
 * them and pumps until the download ends. httpGet needs no downloader and blocks on a socket of
 * its own.
 */
#include "DownloadFixtures.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "core/utils/Url.h"
#include "support/MainQueuePump.h"

namespace yv::test {

using core::downloads::MediaDownloader;
using core::media::playlist::MediaTrack;

// In each SegmentTimeline r="2" repeats the first segment twice more, so $Time$ takes the values
// 0, 2000 and 4000, which at timescale 1000 fills the 6 seconds of the Period. For v1 that gives
// video/v1/init.mp4 and video/v1/seg-0.m4s, seg-2000.m4s and seg-4000.m4s.
const char* const RelativeManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static" mediaPresentationDuration="PT6S">
  <Period duration="PT6S">
    <AdaptationSet contentType="video" mimeType="video/mp4" segmentAlignment="true">
      <SegmentTemplate timescale="1000" initialization="video/$RepresentationID$/init.mp4" media="video/$RepresentationID$/seg-$Time$.m4s">
        <SegmentTimeline>
          <S t="0" d="2000" r="2"/>
        </SegmentTimeline>
      </SegmentTemplate>
      <Representation id="v1" bandwidth="800000" width="640" height="360" codecs="avc1.64001e"/>
      <Representation id="v2" bandwidth="1600000" width="1280" height="720" codecs="avc1.64001f"/>
    </AdaptationSet>
    <AdaptationSet contentType="audio" mimeType="audio/mp4" lang="en">
      <SegmentTemplate timescale="1000" initialization="audio/$RepresentationID$/init.mp4" media="audio/$RepresentationID$/seg-$Time$.m4s">
        <SegmentTimeline>
          <S t="0" d="2000" r="2"/>
        </SegmentTimeline>
      </SegmentTemplate>
      <Representation id="a1" bandwidth="128000" codecs="mp4a.40.2"/>
    </AdaptationSet>
  </Period>
</MPD>
)";

std::string withOrigin(std::string text, const std::string& origin) {
    const std::string placeholder = "{ORIGIN}";
    // The search resumes at the start of the inserted text, so origin must not contain the
    // placeholder itself.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), origin);
    }
    return text;
}

// The subscribed lambdas hold this, so the recorder must stay at its address and outlive the
// subscriptions, unless the events are cleared first.
DownloadEvents::DownloadEvents(MediaDownloader& downloader) {
    downloader.playlistRetrievedEvent += [this](MediaDownloader*) { ++retrieved; };
    downloader.playlistRetrievalFailedEvent +=
        [this](MediaDownloader*, Error::Ptr e) { retrievalFailures.push_back(e); };
    downloader.downloadProgressEvent +=
        [this](MediaDownloader*, int done, int total) { progress.emplace_back(done, total); };
    downloader.downloadFinishedEvent += [this](MediaDownloader*) { ++finished; };
    downloader.downloadFailedEvent += [this](MediaDownloader*, Error::Ptr e) { failures.push_back(e); };
}

MediaTrack::Ptr trackWithId(MediaDownloader& downloader, const std::string& id) {
    if (!downloader.getPlaylist()) return nullptr;
    for (const auto& track : downloader.getPlaylist()->getTracks()) {
        if (track->getId() == id) return track;
    }
    return nullptr;
}

MediaDownloader::Ptr downloaderWithManifest(const std::string& path, const std::string& url) {
    auto downloader = MediaDownloader::create(path);
    DownloadEvents events(*downloader);
    downloader->downloadPlaylist(std::make_shared<core::utils::Url>(url));
    EXPECT_TRUE(
        pumpUntil([&] { return events.retrieved + events.retrievalFailures.size() > 0; }, std::chrono::seconds(10)));
    EXPECT_EQ(events.retrieved, 1);
    // The recorder is local to this function, so its subscriptions are removed before it goes; a
    // later event would otherwise write into a dead frame.
    downloader->playlistRetrievedEvent.clear();
    downloader->playlistRetrievalFailedEvent.clear();
    downloader->downloadProgressEvent.clear();
    downloader->downloadFinishedEvent.clear();
    downloader->downloadFailedEvent.clear();
    return downloader;
}

void downloadTracks(MediaDownloader& downloader, const std::vector<std::string>& ids) {
    // The subscriptions outlive this call, so they share the flag instead of pointing into this frame.
    auto ended = std::make_shared<bool>(false);
    // Subscribed before the first track is chosen, so that an early end is not missed.
    downloader.downloadFinishedEvent += [ended](MediaDownloader*) { *ended = true; };
    downloader.downloadFailedEvent += [ended](MediaDownloader*, Error::Ptr) { *ended = true; };
    for (const auto& id : ids) {
        auto track = trackWithId(downloader, id);
        ASSERT_NE(track, nullptr) << id;
        downloader.downloadTrack(track);
    }
    // A failure ends the wait as well, so a caller that needs success must check for it.
    EXPECT_TRUE(pumpUntil([&] { return *ended; }, std::chrono::seconds(20)));
}

HttpAnswer httpGet(int port, const std::string& target, const std::string& fields) {
    HttpAnswer answer;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        // Status 0 tells the caller that no usable reply came, here as well as after an incomplete
        // head.
        return answer;
    }
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + fields + "\r\n";
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    size_t length = 0;
    for (;;) {
        // With the blank line found at 60 and a Content-Length of 100, reading stops once 164
        // bytes are there, without waiting for the server to close. Without that field length
        // stays 0, and the body comes back empty.
        if (headEnd != std::string::npos && received.size() >= headEnd + 4 + length) break;
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        received.append(buffer, static_cast<size_t>(count));
        // The head is parsed once, when its end first arrives. The field name is matched in this
        // exact case, and 16 is the length of "Content-Length: ".
        if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
            const auto field = received.find("Content-Length: ");
            if (field != std::string::npos && field < headEnd)
                length = std::strtoul(&received[field + 16], nullptr, 10);
        }
    }
    ::close(socket);
    // In "HTTP/1.1 206" the status digits are characters 9 to 11, so at least 12 are needed.
    if (headEnd == std::string::npos || received.size() < 12) return answer;
    answer.status = std::atoi(received.substr(9, 3).c_str());
    answer.head = received.substr(0, headEnd + 4);
    // A connection that closes early gives a body shorter than announced, which callers can
    // compare with the head.
    answer.body = received.substr(headEnd + 4, length);
    return answer;
}

// Works on the text alone: the template inside a Representation is cut out and put in front of
// that Representation's opening tag, which makes it a child of the AdaptationSet.
std::string withTemplatesOnTheSets(std::string manifest) {
    for (auto representation = manifest.find("<Representation"); representation != std::string::npos;
         representation = manifest.find("<Representation", representation + 1)) {
        const auto start = manifest.find("<SegmentTemplate", representation);
        const auto end = manifest.find("</SegmentTemplate>", start);
        if (start == std::string::npos || end == std::string::npos) break;
        // The next template found may belong to a later Representation; it then lies behind this
        // one's closing tag and is left for its own turn.
        if (start > manifest.find("</Representation>", representation)) continue;
        const auto length = end + std::string("</SegmentTemplate>").size() - start;
        const auto segmentTemplate = manifest.substr(start, length) + "\n";
        // Erasing comes first because the cut lies behind representation and leaves that position
        // valid, whereas inserting first would shift start.
        manifest.erase(start, length);
        manifest.insert(representation, segmentTemplate);
        // The insertion pushed the opening tag back by this length; without the step the next
        // search would find the same tag again.
        representation += segmentTemplate.size();
    }
    return manifest;
}

}  // namespace yv::test
