#include "core/media/playlist/dash/DashMediaPlaylist.h"

#include <tinyxml.h>

#include <algorithm>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/DashBaseUrl.h"
#include "core/media/playlist/dash/DashMediaTrack.h"
#include "core/media/playlist/dash/DashParser.h"
#include "core/media/playlist/dash/DashTemplateText.h"
#include "core/media/playlist/dash/adapters/DashAdaptationSetAdapter.h"
#include "core/media/playlist/dash/adapters/DashMpdAdpater.h"
#include "core/media/playlist/dash/adapters/DashRepresentationAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentTemplateAdapter.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::dash {

DashMediaPlaylist::DashMediaPlaylist(const std::string& text) {
    model = DashParser().createMpd(text);
    refuseUnwritableModel();
    createTracks();
}

DashMediaPlaylist::~DashMediaPlaylist() = default;

std::vector<MediaTrack::Ptr>& DashMediaPlaylist::getTracks() {
    return tracks;
}

DashMpdElement::Ptr DashMediaPlaylist::getModel() {
    return model;
}

void DashMediaPlaylist::addTrack(MediaTrack::Ptr track) {
    if (!track) YV_THROW_LOGGED(nullptr, "addTrack() needs a track");
    tracks.push_back(track);
    DashPeriodElement::Ptr period = model->getPeriods().at(0);
    if (track->getType() != MediaTrackType::Subtitle)
        YV_THROW_LOGGED(nullptr, "addTrack() only supports Subtitle tracks");
    const std::string& id = track->getId();
    const std::string& language = track->getLanguage();
    const int bitrate = track->getBitrate();
    const std::string& url = track->getUrl();
    period->getAdaptationSets().push_back(DashAdaptationSetAdapter().adaptToModel(id, language, bitrate, url));
}

void DashMediaPlaylist::removeTrack(MediaTrack::Ptr track) {
    auto found = std::find_if(tracks.begin(), tracks.end(),
                              [&](const MediaTrack::Ptr& entry) { return entry.get() == track.get(); });
    if (found != tracks.end()) tracks.erase(found);
}

// The offline copy of a download is served from the written model, so a manifest whose model the
// writer refuses, or writes in a form that the reader refuses, would finish downloading and then
// not play. The reader lets such values through (an empty id, a bandwidth or S duration of -1,
// empty profiles, a template duration of -1, which is written as no duration, and a negative
// timescale, which is written back as a huge one or as none); the playlist refuses them here, mostly
// with the writer's and the reader's own checks.
void DashMediaPlaylist::refuseUnwritableModel() {
    DashMpdAdapter().validateInput(model);
    for (const auto& period : model->getPeriods()) {
        for (const auto& set : period->getAdaptationSets()) {
            for (const auto& representation : set->getRepresentations())
                DashRepresentationAdapter().validateInput(representation);
            const auto segmentTemplate = set->getSegmentTemplate();
            if (!segmentTemplate) continue;
            const int timescale = static_cast<int>(segmentTemplate->getTimescale());
            if (timescale < 0) {
                YV_THROW_LOGGED(nullptr,
                                "A SegmentTemplate has the negative timescale " + utils::toString<int>(timescale));
            }
            if (const auto timeline = segmentTemplate->getTimeline()) {
                for (const auto& segment : timeline->getSegments()) DashSegmentAdapter().validateInput(segment);
            } else {
                DashSegmentTemplateAdapter adapter;
                adapter.validateInput(*adapter.adaptToXmlElement(segmentTemplate));
            }
        }
    }
}

namespace {

// A BaseURL applies beneath those of the levels above it, as a player applies it; an absent one
// leaves the base as it is.
std::string beneath(const std::string& base, const std::string& own) {
    return own.empty() ? base : DashBaseUrl::resolve(base, own);
}

// Why a Representation's segments cannot be fetched as a player would fetch them; empty when they can.
std::string unreadAddressingOf(const DashPeriodElement& period, const DashAdaptationSetElement& set,
                               const DashRepresentationElement& representation) {
    const struct {
        const char* level;
        const std::string& element;
    } levels[] = {{"Representation", representation.getUnreadAddressing()},
                  {"AdaptationSet", set.getUnreadAddressing()},
                  {"Period", period.getUnreadAddressing()}};
    for (const auto& level : levels) {
        if (!level.element.empty()) {
            return std::string("its ") + level.level + " has a " + level.element + " of its own, which is not read";
        }
    }
    return std::string();
}

std::string refusalOfTrack(const std::string& id, const std::string& reason) {
    return "Track " + id + " cannot be downloaded: " + reason;
}

}  // namespace

void DashMediaPlaylist::createTracks() {
    DashChunkBudget budget;
    const std::vector<DashPeriodElement::Ptr> periods = model->getPeriods();
    const std::vector<std::optional<DashDuration>> lengths = getPeriodLengths();
    for (size_t index = 0; index < periods.size(); ++index) {
        const auto& period = periods[index];
        YV_LOG_DEBUG(nullptr, "Period BaseUrl = %s", period->getBaseUrl().c_str());
        const std::string periodBase = beneath(model->getBaseUrl(), period->getBaseUrl());
        for (const auto& set : period->getAdaptationSets()) {
            YV_LOG_DEBUG(nullptr, "AdaptationSet ContentType = %s", set->getContentType().c_str());
            createTracksForAdaptationSet(*period, set, beneath(periodBase, set->getBaseUrl()), lengths[index], budget);
        }
    }
}

void DashMediaPlaylist::createTracksForAdaptationSet(const DashPeriodElement& period, DashAdaptationSetElement::Ptr set,
                                                     const std::string& baseUrl,
                                                     const std::optional<DashDuration>& periodLength,
                                                     DashChunkBudget& budget) {
    const auto segmentTemplate = set->getSegmentTemplate();
    if (segmentTemplate) {
        YV_LOG_DEBUG(nullptr, "SegmentTemplate media template = %s initialization template = %s ",
                     segmentTemplate->getMediaTemplate().c_str(), segmentTemplate->getInitializationTemplate().c_str());
    }
    for (const auto& representation : set->getRepresentations()) {
        auto track = std::make_shared<DashMediaTrack>(representation->getIdentifier());
        const std::string& id = representation->getIdentifier();
        const std::string unread = unreadAddressingOf(period, *set, *representation);
        if (!unread.empty()) {
            // Listed all the same, so that the application sees the track and learns why it cannot have it.
            track->setType(getTrackType(*set));
            track->setResolution({representation->getWidth(), representation->getHeight()});
            track->setBitrate(representation->getBandwidth());
            track->setLanguage(set->getLanguage());
            track->setRefusal(refusalOfTrack(id, unread));
            budget.spendTextBytes(track->getRefusal().size() + set->getLanguage().size());
            YV_LOG_DEBUG(nullptr, "%s", track->getRefusal().c_str());
        } else if (!segmentTemplate) {
            track->setType(MediaTrackType::Subtitle);
            track->setBitrate(representation->getBandwidth());
            // The file is the Representation's own BaseURL; one above it names a folder at most.
            const std::string& own = representation->getBaseUrl();
            if (own.empty()) {
                track->setRefusal(refusalOfTrack(id, "its Representation has no BaseURL of its own to name its file"));
                budget.spendTextBytes(track->getRefusal().size());
            } else {
                track->setUrl(DashBaseUrl::resolve(baseUrl, own));
                budget.spendTextBytes(track->getUrl().size());
            }
            YV_LOG_DEBUG(nullptr, "Track type: %d track url =%s", static_cast<int>(track->getType()),
                         track->getUrl().c_str());
        } else {
            createTemplateTrack(*track, *set, representation, segmentTemplate, baseUrl, periodLength, budget);
        }
        tracks.push_back(track);
    }
}

void DashMediaPlaylist::createTemplateTrack(DashMediaTrack& track, DashAdaptationSetElement& set,
                                            DashRepresentationElement::Ptr representation,
                                            DashSegmentTemplateElement::Ptr segmentTemplate, const std::string& baseUrl,
                                            const std::optional<DashDuration>& periodLength, DashChunkBudget& budget) {
    const MediaTrackType type = getTrackType(set);
    track.setType(type);
    track.setResolution({representation->getWidth(), representation->getHeight()});
    track.setBitrate(representation->getBandwidth());
    const std::string base = beneath(baseUrl, representation->getBaseUrl());
    track.createChunks(representation, segmentTemplate, base, periodLength, budget);
    // Every track of the set gets its own copy of the set's language.
    budget.spendTextBytes(set.getLanguage().size());
    track.setLanguage(set.getLanguage());
    // Without an initialization segment (a set of thumbnails, say) the track has no file of its own,
    // which leaves it unchosen rather than the whole manifest refused.
    if (segmentTemplate->getInitializationTemplate().empty()) return;
    std::string initialization = DashBaseUrl::resolve(base, segmentTemplate->getInitializationTemplate());
    budget.spendTextBytes(DashTemplateText::filledLength(initialization, DashTemplateText::RepresentationId,
                                                         representation->getIdentifier()));
    DashTemplateText::fill(initialization, DashTemplateText::RepresentationId, representation->getIdentifier());
    DashTemplateText::refuseUnfilled(initialization);
    track.setUrl(initialization);
    YV_LOG_DEBUG(nullptr, "Track type: %d bitrate:%d resolution:<%d,%d> track url =%s", static_cast<int>(type),
                 representation->getBandwidth(), representation->getWidth(), representation->getHeight(),
                 initialization.c_str());
}

MediaTrackType DashMediaPlaylist::getTrackType(const DashAdaptationSetElement& set) {
    const std::string& contentType = set.getContentType();
    if (contentType == "audio") return MediaTrackType::Audio;
    if (contentType == "video") return MediaTrackType::Video;
    if (contentType == "text") return MediaTrackType::Subtitle;
    return MediaTrackType::None;
}

// Every Period's own duration, or else what the presentation's duration leaves when every other
// Period states its own. Only a single Period without a readable duration can be given a length,
// so the presentation is walked once, not once per Period.
std::vector<std::optional<DashDuration>> DashMediaPlaylist::getPeriodLengths() {
    const auto& periods = model->getPeriods();
    std::vector<std::optional<DashDuration>> lengths;
    lengths.reserve(periods.size());
    size_t unknown = 0;
    size_t unknownIndex = 0;
    for (size_t index = 0; index < periods.size(); ++index) {
        lengths.push_back(DashDuration::parse(periods[index]->getDuration()));
        if (!lengths.back()) {
            ++unknown;
            unknownIndex = index;
        }
    }
    if (unknown != 1 || !periods[unknownIndex]->getDuration().empty()) return lengths;
    std::optional<DashDuration> remaining = DashDuration::parse(model->getMediaPresentationDuration());
    for (size_t other = 0; remaining && other < lengths.size(); ++other) {
        if (other != unknownIndex) remaining = remaining->minus(*lengths[other]);
    }
    lengths[unknownIndex] = remaining;
    return lengths;
}

}  // namespace yv::core::media::playlist::dash
