#include "core/downloads/DashIOProvider.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>
#include <unordered_set>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/downloads/UrlReference.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/media/playlist/dash/DashMediaTrack.h"
#include "core/media/playlist/dash/DashParser.h"
#include "core/utils/Url.h"
#include "core/utils/UrlSyntax.h"
#include "core/utils/UrlText.h"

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

// The first path segment of the served paths of items that lie at another origin than the manifest's,
// lengthened where the manifest's origin has a path with that first segment.
const char* const OtherOriginSegment = "_origin";

/// The text normalised, or as written when it has a malformed escape (its track was refused then).
std::string normalisedOrAsWritten(const std::string& text) {
    auto normalised = utils::urltext::normalise(text);
    return normalised.malformedEscape == std::string::npos ? normalised.text : text;
}

/// A target with every escape decoded and its query entries in sorted order: what is left alike when
/// a player decodes the path and rebuilds the query from its entries, as GStreamer 1.22 does. No value
/// for a malformed escape.
std::optional<std::string> looseTarget(const std::string& target) {
    const auto parts = UrlReference::split(target);
    auto path = utils::urlsyntax::percentDecode(parts.path);
    if (!path) return std::nullopt;
    std::vector<std::string> entries;
    size_t begin = 0;
    while (parts.hasQuery && begin <= parts.query.size()) {
        const auto end = std::min(parts.query.find_first_of("&;", begin), parts.query.size());
        auto entry = utils::urlsyntax::percentDecode(std::string_view(parts.query).substr(begin, end - begin));
        if (!entry) return std::nullopt;
        if (!entry->empty()) entries.push_back(std::move(*entry));
        begin = end + 1;
    }
    std::sort(entries.begin(), entries.end());
    std::string text = std::move(*path);
    if (parts.hasQuery) text += "?";
    for (size_t i = 0; i < entries.size(); ++i) text += (i == 0 ? "" : "&") + entries[i];
    return text;
}

/// The first segment of an absolute path, without its slashes.
std::string firstSegment(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::string();
    return path.substr(1, path.find('/', 1) == std::string::npos ? std::string::npos : path.find('/', 1) - 1);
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

/// The path of a URL up to and including its last "/".
std::string directoryTarget(const std::string& url) {
    const auto path = UrlReference::split(url).path;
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
    indexKeys();
    auto base = manifestUrl->reference();
    const auto model = copy->getModel();
    if (!model->getBaseUrl().empty()) {
        base = UrlReference::resolve(base, model->getBaseUrl());
        model->setBaseUrl(servedDirectory(base));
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
    // The copy has the Periods, sets and Representations of the downloaded manifest at the same
    // places, so each Representation's own track tells whether its segments were fetched: a
    // download made before an id was refused whole holds its namesakes only where they were read.
    const auto source = std::dynamic_pointer_cast<DashMediaPlaylist>(downloader->getPlaylist());
    const auto& periods = playlist->getModel()->getPeriods();
    for (size_t p = 0; p < periods.size(); ++p) {
        auto& sets = periods[p]->getAdaptationSets();
        for (size_t i = 0, place = 0; i < sets.size(); ++place) {
            auto& representations = sets[i]->getRepresentations();
            for (size_t j = 0, at = 0; j < representations.size(); ++at) {
                const auto own = source ? source->getTrackOf(p, place, at) : nullptr;
                if (isTrackDownloaded(scheduled, representations[j]->getIdentifier()) && (!own || own->isAddressed())) {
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
    // A Period of which nothing was downloaded would leave the player a Period with nothing to play.
    playlist->removeEmptyPeriods();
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
    // A player may escape what the copy wrote plainly, or write an escape's digits in lower case.
    auto normalised = utils::urltext::normalise(uri);
    if (normalised.malformedEscape != std::string::npos) {
        YV_LOG_DEBUG(this, "Request for %s has a malformed escape", uri.c_str());
        return nullptr;
    }
    const auto target = utils::urltext::requestTarget(normalised.text);
    key = target;
    if (const auto* text = keyOfTarget(target)) {
        try {
            key = downloader->keyOf(*text);
        } catch (const std::exception&) {
            // A URL that cannot be parsed was never scheduled, so nothing is stored under it.
            return nullptr;
        }
        YV_LOG_DEBUG(nullptr, "Sending chunk url = %s", key.c_str());
        if (auto data = readStored(key)) return data;
    }
    // A player that leaves out the copy's BaseURLs names an item by its path below the manifest's folder.
    const auto manifest = manifestUrl->reference();
    const auto folder = directoryTarget(manifest);
    return readStored(UrlReference::origin(manifest) + folder.substr(0, folder.size() - 1) + target);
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
    // The player resolves the served copy against the local server. Rooting each BaseURL at the
    // served path of where it lies keeps every relative reference resolving to the served path of its
    // item, and an absolute or rooted reference becomes a served path too, so that none leads the
    // player back to the network. Every BaseURL is rooted in full, as players differ in how they
    // join relative ones of several levels (one joins an AdaptationSet's to the manifest's folder,
    // past the Period's).
    const auto base = beneath(manifestUrl, period->getBaseUrl());
    period->setBaseUrl(servedDirectory(base));
    for (const auto& set : period->getAdaptationSets()) {
        const auto setBase = beneath(base, set->getBaseUrl());
        if (!set->getBaseUrl().empty()) set->setBaseUrl(servedPath(setBase));
        std::vector<std::string> representationBases;
        for (const auto& representation : set->getRepresentations()) {
            // An empty BaseURL names the base above it, which is rooted like any other.
            const bool given = representation->isBaseUrlGiven();
            representationBases.push_back(given ? beneath(setBase, representation->getBaseUrl()) : setBase);
            if (given) representation->setBaseUrl(servedPath(representationBases.back()));
        }
        const auto segmentTemplate = set->getSegmentTemplate();
        if (!segmentTemplate) continue;
        // A relative template keeps its place below the BaseURLs, and one that names a host becomes
        // the served path of what it names. One that names a root path keeps only the origin of the
        // BaseURLs above it, which may differ from Representation to Representation: it becomes
        // relative, and each Representation's BaseURL the served root of its origin. Templates are
        // written normalised, so that a player asks for the escapes that the index holds.
        const auto isRooted = [](const std::string& text) {
            const auto parts = UrlReference::split(text);
            return !parts.hasScheme && !parts.hasAuthority && !parts.path.empty() && parts.path[0] == '/';
        };
        const bool rooted =
            isRooted(segmentTemplate->getMediaTemplate()) || isRooted(segmentTemplate->getInitializationTemplate());
        const auto localised = [&](const std::string& text) {
            const auto parts = UrlReference::split(text);
            if (parts.hasScheme || parts.hasAuthority) return servedPath(UrlReference::resolve(setBase, text));
            if (rooted) {
                // Relative to the root of the origin; a template of the set that is not rooted keeps
                // its place below the set's BaseURL.
                if (isRooted(text)) return normalisedOrAsWritten(text.substr(1));
                return normalisedOrAsWritten(directoryTarget(setBase).substr(1) + text);
            }
            return normalisedOrAsWritten(text);
        };
        segmentTemplate->setMediaTemplate(localised(segmentTemplate->getMediaTemplate()));
        if (!segmentTemplate->getInitializationTemplate().empty()) {
            segmentTemplate->setInitializationTemplate(localised(segmentTemplate->getInitializationTemplate()));
        }
        if (!rooted) continue;
        auto& representations = set->getRepresentations();
        for (size_t i = 0; i < representations.size(); ++i) {
            representations[i]->setBaseUrl(servedDirectory(UrlReference::origin(representationBases[i]) + "/"));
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
        const auto key = downloader->composeFullOriginalUrlIfNeeded(track->getUrl())->reference();
        for (const auto& representation : periods.front()->getAdaptationSets().back()->getRepresentations()) {
            representation->setBaseUrl(servedPath(key));
        }
    }
}

const std::string* DashIOProvider::keyOfTarget(const std::string& target) {
    indexKeys();
    const auto found = textsByTarget.find(target);
    if (found != textsByTarget.end()) return &found->second;
    // Some players decode the escapes of what the copy names, and rebuild its query, before they ask
    // for it: such a request names the item whose target is alike so, as long as only one is.
    const auto decoded = looseTarget(target);
    if (!decoded) return nullptr;
    const auto alike = textsByDecodedTarget.find(*decoded);
    return alike == textsByDecodedTarget.end() || alike->second.empty() ? nullptr : &alike->second;
}

void DashIOProvider::indexKeys() {
    if (keysIndexed) return;
    const auto manifestUrl = downloader->getPlaylistUrl();
    manifestOrigin = manifestUrl ? UrlReference::origin(manifestUrl->reference()) : std::string();
    struct Item {
        std::string text;
        std::string url;
        bool sideloaded;
    };
    std::vector<Item> items;
    for (const auto& track : downloader->getScheduledTracks()) {
        const bool sideloaded = std::dynamic_pointer_cast<SideloadTrack>(track) != nullptr;
        for (const auto& text : MediaDownloader::itemTextsOf(*track)) {
            try {
                items.push_back({text, downloader->composeFullOriginalUrlIfNeeded(text)->reference(), sideloaded});
            } catch (const std::exception&) {
                // A URL that cannot be parsed was never scheduled, so nothing is stored under it.
            }
        }
    }
    std::unordered_set<std::string> ownSegments;
    for (const auto& item : items) {
        if (UrlReference::origin(item.url) == manifestOrigin) {
            ownSegments.insert(firstSegment(UrlReference::split(item.url).path));
        }
    }
    otherOriginSegment = OtherOriginSegment;
    while (ownSegments.count(otherOriginSegment)) otherOriginSegment += "_";
    for (const auto& item : items) textsByTarget.emplace(servedPath(item.url), item.text);
    // A side-loaded file is also found by its own path, as long as that names no other item.
    for (const auto& item : items) {
        if (item.sideloaded) textsByTarget.emplace(UrlReference::requestTarget(item.url), item.text);
    }
    for (const auto& entry : textsByTarget) {
        const auto decoded = looseTarget(entry.first);
        if (!decoded) continue;
        const auto added = textsByDecodedTarget.emplace(*decoded, entry.second);
        // Two items that differ only in escapes are told apart by their escapes alone.
        if (!added.second && added.first->second != entry.second) added.first->second.clear();
    }
    keysIndexed = true;
}

std::string DashIOProvider::originPrefix(const std::string& url) {
    const auto origin = UrlReference::origin(url);
    if (origin == manifestOrigin) return std::string();
    const auto parts = UrlReference::split(url);
    return normalisedOrAsWritten("/" + otherOriginSegment + "/" + parts.scheme + "/" +
                                 UrlReference::split(origin).authority);
}

std::string DashIOProvider::servedPath(const std::string& url) {
    const auto normalised = normalisedOrAsWritten(url);
    return originPrefix(normalised) + UrlReference::requestTarget(normalised);
}

std::string DashIOProvider::servedDirectory(const std::string& url) {
    const auto normalised = normalisedOrAsWritten(url);
    return originPrefix(normalised) + directoryTarget(normalised);
}

}  // namespace yv::core::downloads
