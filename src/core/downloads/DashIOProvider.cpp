#include "core/downloads/DashIOProvider.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/downloads/UrlReference.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/media/playlist/dash/DashMediaTrack.h"
#include "core/media/playlist/dash/DashParser.h"
#include "core/utils/Url.h"

namespace yv::core::downloads {

using media::playlist::MediaTrack;
using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;
using media::playlist::dash::DashMediaPlaylist;
using media::playlist::dash::DashMediaTrack;
using media::playlist::dash::DashMpdElement;
using media::playlist::dash::DashParser;
using media::playlist::dash::DashPeriodElement;
using media::playlist::dash::DashSegmentElement;
using utils::Url;

namespace {

const char* const ManifestName = "master.mpd";

bool isAbsolute(const std::string& reference) {
    const auto parts = UrlReference::split(reference);
    return parts.hasScheme || parts.hasAuthority;
}

/// Leaves out of the copy the schema hints that the writer gives every manifest by default. Some
/// players type a manifest by its MPD start tag, which they look for whole within the first 512
/// bytes, and these hints, which name nothing that a player reads, are most of that tag.
void leaveOutDefaultSchemaHints(DashMpdElement& mpd) {
    const DashMpdElement defaults(mpd.getProfile(), mpd.getMinBufferTime());
    if (mpd.getXsiSchemaLocation() == defaults.getXsiSchemaLocation()) mpd.setXsiSchemaLocation("");
    if (mpd.getXsiSchemaLocation().empty()) mpd.setXmlnsXsi("");
    if (mpd.getXmlnsMas() == defaults.getXmlnsMas()) mpd.setXmlnsMas("");
}

/// The reference resolved against the base; the base itself when there is no reference.
std::string beneath(const std::string& base, const std::string& reference) {
    return reference.empty() ? base : UrlReference::resolve(base, reference);
}

/// The path of an absolute URL up to and including its last "/".
std::string directoryTarget(const std::string& absolute) {
    const auto path = UrlReference::split(absolute).path;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

}  // namespace

DashIOProvider::DashIOProvider(MediaDownloader::Ptr mediaDownloader) : downloader(std::move(mediaDownloader)) {
    if (!downloader) YV_THROW_LOGGED(nullptr, "DashIOProvider needs a downloader");
}

std::shared_ptr<DashIOProvider> DashIOProvider::create(MediaDownloader::Ptr downloader) {
    return std::make_shared<DashIOProvider>(std::move(downloader));
}

std::shared_ptr<std::vector<char>> DashIOProvider::getData(std::string uri, network::HttpHeaderRange range) {
    const auto source = openData(uri, std::move(range));
    if (!source) return nullptr;
    auto bytes = std::make_shared<std::vector<char>>(source->size());
    for (size_t done = 0; done < bytes->size();) {
        const size_t count = source->read(done, bytes->data() + done, bytes->size() - done);
        if (count == 0) YV_THROW_LOGGED(this, "A stored item ended before its length");
        done += count;
    }
    return bytes;
}

utils::ByteSource::Ptr DashIOProvider::openData(const std::string& uri, network::HttpHeaderRange) {
    if (uri.find(ManifestName) == std::string::npos) return getChunk(uri);
    // A stored item whose path happens to hold the manifest's name is still served as that item.
    std::string key;
    if (auto stored = findStored(uri, key)) return stored;
    auto manifest = getManifest();
    return manifest ? std::make_shared<utils::MemoryByteSource>(std::move(manifest)) : nullptr;
}

std::shared_ptr<std::vector<char>> DashIOProvider::getManifest() {
    YV_LOG_DEBUG(nullptr, "Master playlist requested");
    const auto playlist = std::dynamic_pointer_cast<DashMediaPlaylist>(downloader->getPlaylist());
    const auto manifestUrl = downloader->getPlaylistUrl();
    if (!playlist || !manifestUrl) return nullptr;
    auto copy = std::make_shared<DashMediaPlaylist>(DashParser().createXml(playlist->getModel()));
    auto base = manifestUrl->str();
    const auto model = copy->getModel();
    if (!model->getBaseUrl().empty()) {
        base = UrlReference::resolve(base, model->getBaseUrl());
        model->setBaseUrl(directoryTarget(base));
    }
    for (const auto& period : model->getPeriods()) localiseUrls(period, base);
    writeDerivedTiming(*copy);
    leaveOutDefaultSchemaHints(*model);
    addSideloadTracks(copy);
    removeNotDownloadedTracks(copy);
    const auto text = DashParser().createXml(copy->getModel());
    YV_LOG_DEBUG(nullptr, "Returning Manifest =  %s", text.c_str());
    return std::make_shared<std::vector<char>>(text.begin(), text.end());
}

utils::ByteSource::Ptr DashIOProvider::getChunk(const std::string& uri) {
    std::string key = uri;
    auto data = findStored(uri, key);
    if (!data || data->size() == 0) {
        YV_LOG_WARN(this, "Returning null or empty binary data for url %s", key.c_str());
    }
    return data;
}

void DashIOProvider::removeNotDownloadedTracks(std::shared_ptr<DashMediaPlaylist> playlist) {
    if (!playlist) YV_THROW_LOGGED(nullptr, "No playlist to prune");
    auto scheduled = downloader->getScheduledTracks();
    for (const auto& period : playlist->getModel()->getPeriods()) {
        auto& sets = period->getAdaptationSets();
        for (size_t i = 0; i < sets.size();) {
            auto& representations = sets[i]->getRepresentations();
            for (size_t j = 0; j < representations.size();) {
                if (isTrackDownloaded(scheduled, representations[j]->getIdentifier())) {
                    ++j;
                } else {
                    representations.erase(representations.begin() + static_cast<std::ptrdiff_t>(j));
                }
            }
            if (representations.empty()) {
                sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
}

bool DashIOProvider::isTrackDownloaded(std::vector<MediaTrack::Ptr>& tracks, std::string id) {
    for (const auto& track : tracks) {
        if (track && track->getId() == id) return true;
    }
    return false;
}

utils::ByteSource::Ptr DashIOProvider::findStored(const std::string& uri, std::string& key) {
    const auto manifestUrl = downloader->getPlaylistUrl();
    if (!manifestUrl || uri.empty() || uri[0] != '/') return nullptr;
    std::string target;
    try {
        const Url requested(UrlReference::origin(manifestUrl->str()) + uri);
        key = requested.str();
        target = requested.request_target();
    } catch (const std::exception& e) {
        YV_LOG_DEBUG(this, "Request for %s is no URL path: %s", uri.c_str(), e.what());
        return nullptr;
    }
    YV_LOG_DEBUG(nullptr, "Sending chunk url = %s", key.c_str());
    if (auto data = readStored(key)) return data;
    // A player may also name an item by its path below the manifest's folder.
    const auto manifestText = manifestUrl->str();
    const auto slash = manifestText.rfind('/');
    if (auto data = readStored(manifestText.substr(0, slash) + uri)) return data;
    if (const auto* other = keyOfTarget(target)) return readStored(*other);
    return readTrackFileNaming(uri);
}

utils::ByteSource::Ptr DashIOProvider::readTrackFileNaming(const std::string& uri) {
    for (const auto& track : downloader->getScheduledTracks()) {
        if (track->getUrl().find(uri) == std::string::npos) continue;
        try {
            return readStored(downloader->composeFullOriginalUrlIfNeeded(track->getUrl())->str());
        } catch (const std::exception&) {
            // A URL that cannot be parsed was never scheduled, so nothing is stored under it.
        }
    }
    return nullptr;
}

void DashIOProvider::writeDerivedTiming(DashMediaPlaylist& copy) {
    // Players differ in what they make of a Period that only starts, and of a timeline that repeats
    // to the end of its Period: ffmpeg counts such a Period's segments up to the end of the
    // presentation and finds no end for such a timeline, and GStreamer 1.22 stalls on such a timeline
    // in a Period that starts after 0 and states its duration. The lengths and the counts that the
    // download was made for, written out, give every player the segments of the origin's manifest.
    const auto lengths = copy.getPeriodLengths();
    auto& periods = copy.getModel()->getPeriods();
    for (size_t index = 0; index < periods.size() && index < lengths.size(); ++index) {
        auto& period = *periods[index];
        if (period.getDuration().empty() && lengths[index]) period.setDuration(lengths[index]->text());
        for (const auto& set : period.getAdaptationSets()) {
            const auto segmentTemplate = set->getSegmentTemplate();
            if (!segmentTemplate || !segmentTemplate->getTimeline()) continue;
            const auto counts = DashMediaTrack::segmentCounts(*segmentTemplate, lengths[index]);
            auto& segments = segmentTemplate->getTimeline()->getSegments();
            std::vector<DashSegmentElement::Ptr> written;
            for (size_t i = 0; i < segments.size(); ++i) {
                if (segments[i]->getRepetitions() < 0) {
                    if (counts[i] == 0) continue;
                    segments[i]->setRepetitions(static_cast<int>(std::min<unsigned long long>(counts[i] - 1, INT_MAX)));
                }
                written.push_back(segments[i]);
            }
            segmentTemplate->getTimeline()->setSegments(written);
        }
    }
}

utils::ByteSource::Ptr DashIOProvider::readStored(const std::string& key) {
    return downloader->openChunk(key);
}

void DashIOProvider::localiseUrls(DashPeriodElement::Ptr period, const std::string& manifestUrl) {
    // The player resolves the served copy against the local server. Rooting each BaseURL where it
    // lies at the origin keeps every relative reference resolving to the same path there, and an
    // absolute reference keeps only its path, so that none leads the player back to the network.
    // Every BaseURL is rooted in full, as players differ in how they join relative ones of several
    // levels (one joins an AdaptationSet's to the manifest's folder, past the Period's).
    const auto base = beneath(manifestUrl, period->getBaseUrl());
    period->setBaseUrl(directoryTarget(base));
    for (const auto& set : period->getAdaptationSets()) {
        const auto setBase = beneath(base, set->getBaseUrl());
        if (!set->getBaseUrl().empty()) set->setBaseUrl(UrlReference::requestTarget(setBase));
        for (const auto& representation : set->getRepresentations()) {
            // An empty BaseURL names the base above it, which is rooted like any other.
            if (!representation->isBaseUrlGiven()) continue;
            representation->setBaseUrl(UrlReference::requestTarget(beneath(setBase, representation->getBaseUrl())));
        }
        const auto segmentTemplate = set->getSegmentTemplate();
        if (!segmentTemplate) continue;
        if (isAbsolute(segmentTemplate->getMediaTemplate())) {
            segmentTemplate->setMediaTemplate(UrlReference::requestTarget(segmentTemplate->getMediaTemplate()));
        }
        if (isAbsolute(segmentTemplate->getInitializationTemplate())) {
            segmentTemplate->setInitializationTemplate(
                UrlReference::requestTarget(segmentTemplate->getInitializationTemplate()));
        }
    }
}

void DashIOProvider::addSideloadTracks(std::shared_ptr<DashMediaPlaylist> copy) {
    for (const auto& track : downloader->getScheduledTracks()) {
        if (!std::dynamic_pointer_cast<SideloadTrack>(track)) continue;
        if (track->getType() != MediaTrackType::Subtitle) {
            YV_LOG_WARN(this, "Leaving side-loaded track %s out of the manifest: only subtitles are served",
                        track->getId().c_str());
            continue;
        }
        auto& periods = copy->getModel()->getPeriods();
        if (periods.empty()) {
            YV_LOG_WARN(this, "Leaving side-loaded track %s out of a manifest without a Period",
                        track->getId().c_str());
            continue;
        }
        copy->addTrack(track);
        const auto key = downloader->composeFullOriginalUrlIfNeeded(track->getUrl())->str();
        for (const auto& representation : periods.front()->getAdaptationSets().back()->getRepresentations()) {
            representation->setBaseUrl(UrlReference::requestTarget(key));
        }
    }
}

const std::string* DashIOProvider::keyOfTarget(const std::string& target) {
    if (!keysIndexed) {
        for (const auto& track : downloader->getScheduledTracks()) {
            std::vector<std::string> texts{track->getUrl()};
            for (const auto& chunk : track->getChunks()) {
                if (chunk) texts.push_back(chunk->getUrl());
            }
            for (const auto& text : texts) {
                try {
                    const auto key = downloader->composeFullOriginalUrlIfNeeded(text)->str();
                    keysByTarget.emplace(Url(key).request_target(), key);
                } catch (const std::exception&) {
                    // A URL that cannot be parsed was never scheduled, so nothing is stored under it.
                }
            }
        }
        keysIndexed = true;
    }
    const auto found = keysByTarget.find(target);
    return found == keysByTarget.end() ? nullptr : &found->second;
}

}  // namespace yv::core::downloads
