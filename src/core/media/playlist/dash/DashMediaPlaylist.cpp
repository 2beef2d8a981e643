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
// empty profiles, a template duration of -1, which is written as no duration); the playlist
// refuses them here with the writer's and the reader's own checks.
void DashMediaPlaylist::refuseUnwritableModel() {
    DashMpdAdapter().validateInput(model);
    for (const auto& period : model->getPeriods()) {
        for (const auto& set : period->getAdaptationSets()) {
            for (const auto& representation : set->getRepresentations())
                DashRepresentationAdapter().validateInput(representation);
            const auto segmentTemplate = set->getSegmentTemplate();
            if (!segmentTemplate) continue;
            if (const auto timeline = segmentTemplate->getTimeline()) {
                for (const auto& segment : timeline->getSegments()) DashSegmentAdapter().validateInput(segment);
            } else {
                DashSegmentTemplateAdapter adapter;
                adapter.validateInput(*adapter.adaptToXmlElement(segmentTemplate));
            }
        }
    }
}

void DashMediaPlaylist::createTracks() {
    DashChunkBudget budget;
    const std::vector<DashPeriodElement::Ptr> periods = model->getPeriods();
    const std::vector<std::optional<DashDuration>> lengths = getPeriodLengths();
    for (size_t index = 0; index < periods.size(); ++index) {
        const auto& period = periods[index];
        YV_LOG_DEBUG(nullptr, "Period BaseUrl = %s", period->getBaseUrl().c_str());
        for (const auto& set : period->getAdaptationSets()) {
            YV_LOG_DEBUG(nullptr, "AdaptationSet ContentType = %s", set->getContentType().c_str());
            createTracksForAdaptationSet(set, period->getBaseUrl(), lengths[index], budget);
        }
    }
}

void DashMediaPlaylist::createTracksForAdaptationSet(DashAdaptationSetElement::Ptr set, const std::string& baseUrl,
                                                     const std::optional<DashDuration>& periodLength,
                                                     DashChunkBudget& budget) {
    auto segmentTemplate = set->getSegmentTemplate();
    if (!segmentTemplate) {
        for (const auto& representation : set->getRepresentations()) {
            auto track = std::make_shared<DashMediaTrack>(representation->getIdentifier());
            track->setType(MediaTrackType::Subtitle);
            track->setBitrate(representation->getBandwidth());
            const std::string& own = representation->getBaseUrl();
            const std::string url = own.empty() ? own : DashBaseUrl::resolve(baseUrl, own);
            budget.spendTextBytes(url.size());
            track->setUrl(url);
            YV_LOG_DEBUG(nullptr, "Track type: %d track url =%s", static_cast<int>(track->getType()),
                         track->getUrl().c_str());
            tracks.push_back(track);
        }
        return;
    }
    YV_LOG_DEBUG(nullptr, "SegmentTemplate media template = %s initialization template = %s ",
                 segmentTemplate->getMediaTemplate().c_str(), segmentTemplate->getInitializationTemplate().c_str());
    const MediaTrackType type = getTrackType(set);
    // Every track of the set gets its own copy of the set's language.
    budget.spendTextBytes(static_cast<unsigned long long>(set->getLanguage().size()) *
                          set->getRepresentations().size());
    for (const auto& representation : set->getRepresentations()) {
        auto track = std::make_shared<DashMediaTrack>(representation->getIdentifier());
        track->setType(type);
        track->setResolution({representation->getWidth(), representation->getHeight()});
        track->setBitrate(representation->getBandwidth());
        // A Representation's own BaseURL applies beneath the Period's, as a player applies it.
        const std::string& own = representation->getBaseUrl();
        const std::string base = own.empty() ? baseUrl : DashBaseUrl::resolve(baseUrl, own);
        track->createChunks(representation, segmentTemplate, base, periodLength, budget);
        track->setLanguage(set->getLanguage());
        std::string initialization = DashBaseUrl::resolve(base, segmentTemplate->getInitializationTemplate());
        budget.spendTextBytes(DashTemplateText::filledLength(initialization, DashTemplateText::RepresentationId,
                                                             representation->getIdentifier()));
        DashTemplateText::fill(initialization, DashTemplateText::RepresentationId, representation->getIdentifier());
        DashTemplateText::refuseUnfilled(initialization);
        track->setUrl(initialization);
        YV_LOG_DEBUG(nullptr, "Track type: %d bitrate:%d resolution:<%d,%d> track url =%s", static_cast<int>(type),
                     representation->getBandwidth(), representation->getWidth(), representation->getHeight(),
                     initialization.c_str());
        tracks.push_back(track);
    }
}

MediaTrackType DashMediaPlaylist::getTrackType(DashAdaptationSetElement::Ptr set) {
    const std::string& contentType = set->getContentType();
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
