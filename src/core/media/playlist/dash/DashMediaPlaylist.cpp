#include "core/media/playlist/dash/DashMediaPlaylist.h"

#include <tinyxml.h>

#include <algorithm>
#include <unordered_map>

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
    // A presentation with nothing to choose is no presentation a user can download.
    if (tracks.empty()) YV_THROW_LOGGED(nullptr, "The manifest holds no track: no AdaptationSet has a Representation");
    refuseIdsWhole();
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
            if (!segmentTemplate->getUnheldNumber().empty()) {
                // Only a negative timescale is set while noted; any other number that is not held
                // refuses the set's tracks, not the manifest.
                if (segmentTemplate->isTimescaleGiven() &&
                    segmentTemplate->getUnheldNumber().rfind("timescale=", 0) == 0) {
                    const int timescale = static_cast<int>(segmentTemplate->getTimescale());
                    YV_THROW_LOGGED(nullptr,
                                    "A SegmentTemplate has the negative timescale " + utils::toString<int>(timescale));
                }
                continue;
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

// The segment addressing that a Representation's templates give, level by level, as a player
// merges them: each level lends what it states to the levels below it.
struct Addressing {
    bool present = false;
    unsigned int timescale = 1;
    std::string initialization;
    bool initializationUrl = false;
    std::string media;
    long long startNumber = -1;
    long long endNumber = -1;
    long long duration = -1;
    long long offset = -1;
    DashSegmentTimelineElement::Ptr timeline;
    std::string unheldNumber;
    std::string unreadForm;

    Addressing beneath(const DashSegmentTemplateElement* level) const {
        Addressing merged = *this;
        if (!level) return merged;
        merged.present = true;
        if (level->isTimescaleGiven()) merged.timescale = level->getTimescale();
        if (!level->getInitializationTemplate().empty()) {
            merged.initialization = level->getInitializationTemplate();
            merged.initializationUrl = level->isInitializationUrl();
        }
        if (!level->getMediaTemplate().empty()) merged.media = level->getMediaTemplate();
        if (level->getStartNumber() != -1) merged.startNumber = level->getStartNumber();
        if (level->getEndNumber() != -1) merged.endNumber = level->getEndNumber();
        if (level->getDuration() != -1) merged.duration = level->getDuration();
        if (level->getPresentationTimeOffset() != -1) merged.offset = level->getPresentationTimeOffset();
        if (level->getTimeline()) merged.timeline = level->getTimeline();
        if (merged.unheldNumber.empty()) merged.unheldNumber = level->getUnheldNumber();
        if (merged.unreadForm.empty()) merged.unreadForm = level->getUnreadForm();
        return merged;
    }
};

bool sameEntries(DashSegmentTimelineElement& a, DashSegmentTimelineElement& b) {
    const auto& left = a.getSegments();
    const auto& right = b.getSegments();
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (!left[i] || !right[i]) {
            if (left[i] != right[i]) return false;
            continue;
        }
        if (left[i]->getStartTime() != right[i]->getStartTime() || left[i]->getDuration() != right[i]->getDuration() ||
            left[i]->getRepetitions() != right[i]->getRepetitions() ||
            left[i]->getUnheldNumber() != right[i]->getUnheldNumber())
            return false;
    }
    return true;
}

// Whether the two give the same chunk URLs and durations and the same file of the track. The number
// counts only without a timeline, which takes precedence over a duration.
bool sameSegments(const Addressing& a, const Addressing& b) {
    if (a.present != b.present) return false;
    if (!a.present) return true;
    if (a.timescale != b.timescale || a.initialization != b.initialization ||
        a.initializationUrl != b.initializationUrl || a.media != b.media ||
        std::max(a.offset, 0LL) != std::max(b.offset, 0LL) || a.unheldNumber != b.unheldNumber ||
        a.unreadForm != b.unreadForm || a.endNumber != b.endNumber || !a.timeline != !b.timeline) {
        return false;
    }
    if (a.timeline) return a.timeline == b.timeline || sameEntries(*a.timeline, *b.timeline);
    return a.duration == b.duration &&
           (a.startNumber == -1 ? 1 : a.startNumber) == (b.startNumber == -1 ? 1 : b.startNumber);
}

// Why a Representation's segments cannot be fetched as a player would fetch them; empty when they can.
// The reader takes its set's template; a template of the Period or of the Representation is refused
// only where what it lends changes what the set's alone gives.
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
    const auto periodTemplate = period.getSegmentTemplate();
    const auto ownTemplate = representation.getSegmentTemplate();
    if (!periodTemplate && !ownTemplate) return std::string();
    const Addressing read = Addressing().beneath(set.getSegmentTemplate().get());
    const Addressing ofPeriod = Addressing().beneath(periodTemplate.get()).beneath(set.getSegmentTemplate().get());
    const Addressing given = ofPeriod.beneath(ownTemplate.get());
    if (sameSegments(given, read)) return std::string();
    // Without a media template of any level, a set without its own addresses no segments: its
    // Representations stay single files.
    if (!set.getSegmentTemplate() && given.media.empty()) return std::string();
    const char* level = ownTemplate && !sameSegments(given, ofPeriod) ? "Representation" : "Period";
    return std::string("its ") + level + " has a SegmentTemplate of its own, which is not read";
}

// Why the set's template cannot give a track's chunks; empty when it can: a number that the model
// does not hold, or a repetition whose end the manifest does not give.
std::string unaddressableSegmentsOf(const DashSegmentTemplateElement& segmentTemplate,
                                    const std::optional<DashDuration>& periodLength) {
    if (!segmentTemplate.getUnheldNumber().empty()) {
        return "its SegmentTemplate has " + segmentTemplate.getUnheldNumber() + ", which the reader cannot hold";
    }
    if (!segmentTemplate.getUnreadForm().empty()) {
        return "its SegmentTemplate has " + segmentTemplate.getUnreadForm() + ", which is not read";
    }
    const auto timeline = segmentTemplate.getTimeline();
    if (!timeline) {
        if (periodLength || segmentTemplate.getDuration() <= 0)
            return DashMediaTrack::unheldDerivedNumber(segmentTemplate, periodLength);
        return "the length of its Period is not known, so neither is the number of its segments";
    }
    const auto& segments = timeline->getSegments();
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i]) continue;
        if (!segments[i]->getUnheldNumber().empty()) {
            return "its SegmentTimeline has an S with " + segments[i]->getUnheldNumber() +
                   ", which the reader cannot hold";
        }
        if (segments[i]->getRepetitions() >= 0) continue;
        if (i + 1 < segments.size()) {
            if (segments[i + 1] && segments[i + 1]->getStartTime() == -1) {
                return "its SegmentTimeline repeats an S up to the next one, which has no t";
            }
        } else if (!periodLength) {
            return "the length of its Period is not known, so neither is the end of its SegmentTimeline";
        }
    }
    return DashMediaTrack::unheldDerivedNumber(segmentTemplate, periodLength);
}

// Why an essential property of the Representation or of an element above it changes what must be
// fetched in a way the reader does not apply; empty when none does. The URL parameters of these
// schemes carry a query of the manifest's URL to each segment, which the origin may need.
std::string unappliedPropertyOf(DashMpdElement& mpd, DashPeriodElement& period, DashAdaptationSetElement& set,
                                DashRepresentationElement& representation) {
    static const char* const UrlParameterSchemes[] = {"urn:mpeg:dash:urlparam:2014", "urn:mpeg:dash:urlparam:2016"};
    const struct {
        const char* level;
        std::vector<DashDescriptorElement::Ptr>& descriptors;
    } levels[] = {{"Representation", representation.getDescriptors()},
                  {"AdaptationSet", set.getDescriptors()},
                  {"Period", period.getDescriptors()},
                  {"MPD", mpd.getDescriptors()}};
    for (const auto& level : levels) {
        for (const auto& descriptor : level.descriptors) {
            if (!descriptor || !descriptor->isEssential()) continue;
            for (const char* scheme : UrlParameterSchemes) {
                if (descriptor->getSchemeIdUri() != scheme) continue;
                return std::string("its ") + level.level + " has an EssentialProperty of " + scheme +
                       ", whose URL parameters are not applied";
            }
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
    firstTrackOfSet.assign(periods.size(), {});
    for (size_t index = 0; index < periods.size(); ++index) {
        const auto& period = periods[index];
        YV_LOG_DEBUG(nullptr, "Period BaseUrl = %s", period->getBaseUrl().c_str());
        const std::string periodBase = beneath(model->getBaseUrl(), period->getBaseUrl());
        for (const auto& set : period->getAdaptationSets()) {
            YV_LOG_DEBUG(nullptr, "AdaptationSet ContentType = %s", set->getContentType().c_str());
            firstTrackOfSet[index].push_back(tracks.size());
            createTracksForAdaptationSet(*period, set, beneath(periodBase, set->getBaseUrl()), lengths[index], budget);
        }
    }
}

void DashMediaPlaylist::createTracksForAdaptationSet(DashPeriodElement& period, DashAdaptationSetElement::Ptr set,
                                                     const std::string& baseUrl,
                                                     const std::optional<DashDuration>& periodLength,
                                                     DashChunkBudget& budget) {
    const auto segmentTemplate = set->getSegmentTemplate();
    std::string unaddressable;
    if (segmentTemplate) {
        YV_LOG_DEBUG(nullptr, "SegmentTemplate media template = %s initialization template = %s ",
                     segmentTemplate->getMediaTemplate().c_str(), segmentTemplate->getInitializationTemplate().c_str());
        budget.walkTimelineEntries(segmentTemplate->getTimeline() ? segmentTemplate->getTimeline()->getSegments().size()
                                                                  : 0);
        unaddressable = unaddressableSegmentsOf(*segmentTemplate, periodLength);
    }
    for (const auto& representation : set->getRepresentations()) {
        auto track = std::make_shared<DashMediaTrack>(representation->getIdentifier());
        const std::string& id = representation->getIdentifier();
        std::string unread = unappliedPropertyOf(*model, period, *set, *representation);
        if (unread.empty()) unread = unreadAddressingOf(period, *set, *representation);
        if (unread.empty()) unread = unaddressable;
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
            // The file is the Representation's own BaseURL; one above it names a folder at most. An
            // empty one names the base it stands beneath.
            const std::string& own = representation->getBaseUrl();
            if (!representation->isBaseUrlGiven()) {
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
    if (segmentTemplate->isInitializationUrl()) {
        budget.spendTextBytes(initialization.size());
    } else {
        budget.spendTextBytes(DashTemplateText::filledLength(initialization, DashTemplateText::RepresentationId,
                                                             representation->getIdentifier()));
        DashTemplateText::fill(initialization, DashTemplateText::RepresentationId, representation->getIdentifier());
        DashTemplateText::refuseUnfilled(initialization);
    }
    track.setUrl(initialization);
    YV_LOG_DEBUG(nullptr, "Track type: %d bitrate:%d resolution:<%d,%d> track url =%s", static_cast<int>(type),
                 representation->getBandwidth(), representation->getWidth(), representation->getHeight(),
                 initialization.c_str());
}

// The tracks of one id are chosen together, one per Period that holds it, so a download of the id
// that left out a Period whose segments are not read would finish without that Period's media. An
// id of which one track is refused is refused whole, with that track's cause; so is one whose video
// or audio lacks its initialization segment in some Period, which could not be played there.
void DashMediaPlaylist::refuseIdsWhole() {
    std::unordered_map<std::string, std::vector<DashMediaTrack*>> byId;
    for (const auto& track : tracks) {
        if (auto* dash = dynamic_cast<DashMediaTrack*>(track.get())) byId[dash->getId()].push_back(dash);
    }
    for (auto& entry : byId) {
        auto& namesakes = entry.second;
        if (namesakes.size() < 2) continue;
        std::string refusal;
        for (auto* track : namesakes) {
            if (!track->getRefusal().empty()) {
                refusal = track->getRefusal();
                break;
            }
        }
        for (auto* track : namesakes) {
            if (!refusal.empty()) break;
            const auto type = track->getType();
            if ((type == MediaTrackType::Video || type == MediaTrackType::Audio) && track->getUrl().empty())
                refusal = "Track missing required attribute, 'url' ";
        }
        if (refusal.empty()) continue;
        for (auto* track : namesakes) track->shareRefusal(refusal);
    }
}

std::shared_ptr<DashMediaTrack> DashMediaPlaylist::getTrackOf(size_t period, size_t set, size_t representation) {
    if (period >= firstTrackOfSet.size() || set >= firstTrackOfSet[period].size()) return nullptr;
    const auto& sets = model->getPeriods();
    if (period >= sets.size() || set >= sets[period]->getAdaptationSets().size()) return nullptr;
    if (representation >= sets[period]->getAdaptationSets()[set]->getRepresentations().size()) return nullptr;
    const size_t index = firstTrackOfSet[period][set] + representation;
    if (index >= tracks.size()) return nullptr;
    return std::dynamic_pointer_cast<DashMediaTrack>(tracks[index]);
}

MediaTrackType DashMediaPlaylist::getTrackType(const DashAdaptationSetElement& set) {
    const std::string& contentType = set.getContentType();
    if (contentType == "audio") return MediaTrackType::Audio;
    if (contentType == "video") return MediaTrackType::Video;
    if (contentType == "text") return MediaTrackType::Subtitle;
    return MediaTrackType::None;
}

// Each Period's length as a player takes it: its duration; without one, up to the start of the
// next Period, or for the last one up to the end of the presentation. A Period starts at its start;
// without one, where the Period before it ends when that one states its duration, and the first
// one at 0. A text that is present but cannot be read leaves what depends on it unknown.
std::vector<std::optional<DashDuration>> DashMediaPlaylist::getPeriodLengths() {
    std::vector<std::optional<DashDuration>> starts;
    std::vector<std::optional<DashDuration>> lengths;
    getPeriodTiming(starts, lengths);
    return lengths;
}

void DashMediaPlaylist::getPeriodTiming(std::vector<std::optional<DashDuration>>& starts,
                                        std::vector<std::optional<DashDuration>>& lengths) {
    const auto& periods = model->getPeriods();
    std::vector<std::optional<DashDuration>> durations;
    starts.clear();
    lengths.clear();
    starts.reserve(periods.size());
    durations.reserve(periods.size());
    for (size_t index = 0; index < periods.size(); ++index) {
        const auto& period = *periods[index];
        durations.push_back(DashDuration::parse(period.getDuration()));
        if (!period.getStart().empty()) {
            starts.push_back(DashDuration::parse(period.getStart()));
        } else if (index == 0) {
            starts.push_back(DashDuration::zero());
        } else if (starts[index - 1] && durations[index - 1]) {
            starts.push_back(starts[index - 1]->plus(*durations[index - 1]));
        } else {
            starts.push_back(std::nullopt);
        }
    }
    lengths.reserve(periods.size());
    for (size_t index = 0; index < periods.size(); ++index) {
        if (!periods[index]->getDuration().empty()) {
            lengths.push_back(durations[index]);
            continue;
        }
        const std::optional<DashDuration> end =
            index + 1 < periods.size() ? starts[index + 1] : DashDuration::parse(model->getMediaPresentationDuration());
        lengths.push_back(end && starts[index] ? end->minus(*starts[index]) : std::nullopt);
    }
}

void DashMediaPlaylist::removeEmptyPeriods() {
    auto& periods = model->getPeriods();
    const bool anyEmpty = std::any_of(periods.begin(), periods.end(), [](const DashPeriodElement::Ptr& period) {
        return period->getAdaptationSets().empty();
    });
    if (!anyEmpty) return;
    std::vector<std::optional<DashDuration>> starts;
    std::vector<std::optional<DashDuration>> lengths;
    getPeriodTiming(starts, lengths);
    std::vector<DashPeriodElement::Ptr> kept;
    std::optional<DashDuration> position = starts.empty() ? std::nullopt : starts.front();
    for (size_t index = 0; index < periods.size(); ++index) {
        if (periods[index]->getAdaptationSets().empty()) continue;
        auto& period = *periods[index];
        if (position) period.setStart(position->text());
        if (lengths[index]) period.setDuration(lengths[index]->text());
        position = position && lengths[index] ? position->plus(*lengths[index]) : std::nullopt;
        kept.push_back(periods[index]);
    }
    if (position) model->setMediaPresentationDuration(position->text());
    model->setPeriods(kept);
}

}  // namespace yv::core::media::playlist::dash
