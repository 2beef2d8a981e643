#pragma once

/// The playlist of one MPD: its element model and one track per Representation, in the order
/// Period, AdaptationSet, Representation, followed by the tracks that addTrack appended.
///
/// Complete when the constructor returns; a constructor that throws leaves no playlist. Any number
/// of threads may read it while nobody calls addTrack or removeTrack. getModel shares the tree, not
/// a copy of it. Always owned by a shared pointer made from the DashMediaPlaylist itself.

#include <optional>
#include <string>
#include <vector>

#include "core/media/playlist/MediaPlaylist.h"
#include "core/media/playlist/dash/DashAdaptationSetElement.h"
#include "core/media/playlist/dash/DashChunkBudget.h"
#include "core/media/playlist/dash/DashDuration.h"
#include "core/media/playlist/dash/DashMediaTrack.h"
#include "core/media/playlist/dash/DashMpdElement.h"

namespace yv::core::media::playlist::dash {

class DashMediaPlaylist : public MediaPlaylist {
public:
    /// Parses the text and builds every track; throws YVException for a manifest that the reader
    /// refuses, whose model could not be written again or that holds no track, and std::out_of_range
    /// for a template that lacks a placeholder it needs. The tracks of an id in several Periods are
    /// refused together when one of them is.
    explicit DashMediaPlaylist(const std::string& text);
    virtual ~DashMediaPlaylist();

    std::vector<MediaTrack::Ptr>& getTracks() override;
    DashMpdElement::Ptr getModel();

    /// Appends the track, then adds it to the first Period as a subtitle AdaptationSet. Throws
    /// std::out_of_range without a Period and YVException for a track that is not a subtitle; the
    /// track stays appended either way.
    void addTrack(MediaTrack::Ptr track);
    void removeTrack(MediaTrack::Ptr track);

    /// The length of each Period of the model, in order, as a player derives it from the Periods'
    /// durations and starts and the presentation's duration; nothing where the manifest gives none.
    std::vector<std::optional<DashDuration>> getPeriodLengths();

    /// The track built from the Representation at these places of the model as it was read; null
    /// for a place that holds none (an AdaptationSet that addTrack appended, say).
    std::shared_ptr<DashMediaTrack> getTrackOf(size_t period, size_t set, size_t representation);

    /// Removes the Periods that hold no AdaptationSet. The Periods that stay are laid end to end
    /// from where the first one started, and the presentation ends where the last one does, so that
    /// no gap is left where a Period was; where a length is not known, the starts after it stay.
    void removeEmptyPeriods();

private:
    void refuseUnwritableModel();
    void refuseIdsWhole();
    /// Each Period's start and its length, as getPeriodLengths gives the length.
    void getPeriodTiming(std::vector<std::optional<DashDuration>>& starts,
                         std::vector<std::optional<DashDuration>>& lengths);
    void createTracks();
    void createTracksForAdaptationSet(DashPeriodElement& period, DashAdaptationSetElement::Ptr set,
                                      const std::string& baseUrl, const std::optional<DashDuration>& periodLength,
                                      DashChunkBudget& budget);
    void createTemplateTrack(DashMediaTrack& track, DashAdaptationSetElement& set,
                             DashRepresentationElement::Ptr representation,
                             DashSegmentTemplateElement::Ptr segmentTemplate, const std::string& baseUrl,
                             const std::optional<DashDuration>& periodLength, DashChunkBudget& budget);
    MediaTrackType getTrackType(const DashAdaptationSetElement& set);

    std::vector<MediaTrack::Ptr> tracks;
    DashMpdElement::Ptr model;
    /// For each Period of the model as read and each of its AdaptationSets, the index in tracks of
    /// the set's first track.
    std::vector<std::vector<size_t>> firstTrackOfSet;
};

}  // namespace yv::core::media::playlist::dash
