#pragma once

/// The track of one Representation of a DASH manifest, with the chunks that its SegmentTemplate
/// expands to: from the SegmentTimeline when there is one, else one chunk per segment duration of
/// the Period.
///
/// Built by one thread inside the playlist's constructor and not changed afterwards, so any number
/// of threads may then read it. Always owned by a shared pointer made from the DashMediaTrack itself,
/// as its base has no virtual destructor. An expansion that fails leaves the chunks made before the
/// failure in the track; the playlist then discards the whole track.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/media/playlist/MediaTrack.h"
#include "core/media/playlist/dash/DashChunkBudget.h"
#include "core/media/playlist/dash/DashDuration.h"
#include "core/media/playlist/dash/DashRepresentationElement.h"
#include "core/media/playlist/dash/DashSegmentTemplateElement.h"

namespace yv::core::media::playlist::dash {

class DashMediaTrack final : public MediaTrack {
public:
    explicit DashMediaTrack(std::string id);
    ~DashMediaTrack();

    const std::string& getUrl() override;
    MediaTrackType getType() override;
    std::vector<MediaChunk::Ptr>& getChunks() override;
    std::pair<int, int> getResolution() override;
    const std::string& getId() override;
    const std::string& getName() override;
    const std::string& getLanguage() override;
    int getBitrate() override;

    void setUrl(const std::string& url);
    void setType(MediaTrackType type);
    void setChunks(std::vector<MediaChunk::Ptr>& chunks);
    void setResolution(std::pair<int, int> resolution);
    void setLanguage(const std::string& language);
    void setName(const std::string& name);
    void setBitrate(int bitrate);

    /// Why the track cannot be downloaded, as the whole message; empty when it can. A track whose
    /// segments the manifest addresses in a way that is not read has no URL and no chunks.
    const std::string& getRefusal() const { return refusal; }
    void setRefusal(const std::string& refusal);
    /// Refuses a track whose own segments are addressed, because a track with its id in another
    /// Period is not: an id is downloaded whole or not at all. Keeps a refusal of its own.
    void shareRefusal(const std::string& refusal);
    /// Whether its own Representation's segments are addressed, whatever a namesake elsewhere.
    bool isAddressed() const { return !refusedItself; }

    /// Appends the chunks of the Representation under the template; the base URL is the BaseURL
    /// that applies to the Representation. Without a Period length a duration template gives one chunk.
    void createChunks(DashRepresentationElement::Ptr representation, DashSegmentTemplateElement::Ptr segmentTemplate,
                      const std::string& baseUrl);
    /// The same, within the Period's length (when known) and the manifest's budget.
    void createChunks(DashRepresentationElement::Ptr representation, DashSegmentTemplateElement::Ptr segmentTemplate,
                      const std::string& baseUrl, const std::optional<DashDuration>& periodLength,
                      DashChunkBudget& budget);

    /// The media URL has its representation identifier filled in already.
    void createChunksUsingSegmentTimeline(std::string mediaUrl, DashSegmentTemplateElement::Ptr segmentTemplate);
    void createChunksUsingSegmentTimeline(std::string mediaUrl, DashSegmentTemplateElement::Ptr segmentTemplate,
                                          const std::optional<DashDuration>& periodLength, DashChunkBudget& budget);
    void createChunksUsingDuration(std::string mediaUrl, DashSegmentTemplateElement::Ptr segmentTemplate);
    void createChunksUsingDuration(std::string mediaUrl, DashSegmentTemplateElement::Ptr segmentTemplate,
                                   const std::optional<DashDuration>& periodLength, DashChunkBudget& budget);

    /// How many segments each S of the template's timeline stands for: r + 1, or for a negative r
    /// those up to the next S's t or, for the last S, to the end of the Period when its length is
    /// known (0 otherwise), none past endNumber. Empty without a timeline.
    static std::vector<unsigned long long> segmentCounts(const DashSegmentTemplateElement& segmentTemplate,
                                                         const std::optional<DashDuration>& periodLength);

    /// How many segments a duration template gives: one for each segment duration of the Period
    /// (one when its length is not known), up to endNumber.
    static unsigned long long numberedSegments(const DashSegmentTemplateElement& segmentTemplate,
                                               const std::optional<DashDuration>& periodLength);

    /// Why a segment's number or time would pass 2^63-1 (as "its SegmentTimeline times segments past
    /// ..."); empty when every one is held.
    static std::string unheldDerivedNumber(const DashSegmentTemplateElement& segmentTemplate,
                                           const std::optional<DashDuration>& periodLength);

    /// Fills every "$Time$" of the URL with the time and appends the chunk; throws std::out_of_range
    /// when the URL has none.
    void addChunk(long long time, float duration, std::string url);

private:
    /// Chunks whose placeholder values run from first on in steps, all of one duration.
    struct Run {
        long long first;
        unsigned long long count;
        long long step;
        float duration;
    };

    void appendChunks(const std::string& mediaUrl, const char* placeholder, const std::vector<Run>& runs,
                      DashChunkBudget& budget);

    std::string id;
    std::string url;
    MediaTrackType type = MediaTrackType::None;
    std::vector<MediaChunk::Ptr> chunks;
    std::string language;
    std::string name;
    int bitrate = 0;
    std::pair<int, int> resolution{0, 0};
    std::string refusal;
    bool refusedItself = false;
};

}  // namespace yv::core::media::playlist::dash
