#pragma once

/// Manifests, an event recorder and a plain HTTP client for the download tests.

#include <string>
#include <utility>
#include <vector>

#include "core/Error.h"
#include "core/downloads/MediaDownloader.h"

namespace yv::test {

/// A presentation with two video Representations and one audio Representation, each with an
/// initialization segment and three timeline segments, every URL relative to the manifest.
extern const char* const RelativeManifest;

/// Replaces every "{ORIGIN}" of the text by the origin's "http://127.0.0.1:port".
std::string withOrigin(std::string text, const std::string& origin);

/// The manifest with each Representation's SegmentTemplate moved up to its AdaptationSet, where the
/// reader takes it, as the packager's own output has it inside each Representation.
std::string withTemplatesOnTheSets(std::string manifest);

/// Records everything a downloader reports.
struct DownloadEvents {
    explicit DownloadEvents(core::downloads::MediaDownloader& downloader);

    int retrieved = 0;
    std::vector<Error::Ptr> retrievalFailures;
    std::vector<std::pair<int, int>> progress;
    int finished = 0;
    std::vector<Error::Ptr> failures;
};

/// The downloader's track with that id, or null.
core::media::playlist::MediaTrack::Ptr trackWithId(core::downloads::MediaDownloader& downloader, const std::string& id);

/// Fetches the manifest and waits for it; fails the test when it does not come.
core::downloads::MediaDownloader::Ptr downloaderWithManifest(const std::string& path, const std::string& url);

/// Chooses the tracks with these ids and pumps until the download has finished or failed.
void downloadTracks(core::downloads::MediaDownloader& downloader, const std::vector<std::string>& ids);

struct HttpAnswer {
    int status = 0;
    std::string head;
    std::string body;
};

/// One GET on a connection of its own to 127.0.0.1:port, with the further header lines given
/// (each ending in CR LF), read up to the length that the head gives.
HttpAnswer httpGet(int port, const std::string& target, const std::string& fields = "");

}  // namespace yv::test
