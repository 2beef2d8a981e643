#include "core/media/playlist/dash/DashMediaTrack.h"

#include <algorithm>
#include <limits>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/DashBaseUrl.h"
#include "core/media/playlist/dash/DashMediaChunk.h"
#include "core/media/playlist/dash/DashTemplateText.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::dash {

namespace {

// Times run on modulo 2^64 rather than overflow, whatever a manifest holds.
long long advance(long long time, unsigned long long count, long long step) {
    return static_cast<long long>(static_cast<unsigned long long>(time) +
                                  count * static_cast<unsigned long long>(step));
}

// The all-ones timescale stands for an absent one.
bool isPositive(unsigned int timescale) {
    return timescale > 0 && timescale != DashSegmentTemplateElement::AbsentTimescale;
}

// How many segments endNumber leaves, counting from startNumber; nothing when it leaves them all.
std::optional<unsigned long long> segmentsUpToEnd(const DashSegmentTemplateElement& segmentTemplate) {
    const long long end = segmentTemplate.getEndNumber();
    if (end == -1) return std::nullopt;
    const long long start = segmentTemplate.getStartNumber() == -1 ? 1 : segmentTemplate.getStartNumber();
    long long span = 0;
    if (__builtin_sub_overflow(end, start, &span)) {
        if (end > start) return std::nullopt;
        return 0ull;
    }
    if (span < 0) return 0ull;
    return static_cast<unsigned long long>(span) + 1;
}

// Whether first + count * step, and each value on the way, lies within what 64 bits hold.
bool fits(long long first, unsigned long long count, long long step) {
    if (count == 0 || step == 0) return true;
    if (count > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    long long total = 0;
    long long last = 0;
    return !__builtin_mul_overflow(static_cast<long long>(count), step, &total) &&
           !__builtin_add_overflow(first, total, &last);
}

// How many segments of the given length, from start on, fall before end.
unsigned long long segmentsBetween(long long start, long long end, long long length) {
    if (length <= 0 || end <= start) return 0;
    const unsigned long long span = static_cast<unsigned long long>(end) - static_cast<unsigned long long>(start);
    const unsigned long long step = static_cast<unsigned long long>(length);
    return span / step + (span % step != 0 ? 1 : 0);
}

}  // namespace

DashMediaTrack::DashMediaTrack(std::string trackId) : id(std::move(trackId)) {}

DashMediaTrack::~DashMediaTrack() = default;

const std::string& DashMediaTrack::getUrl() {
    return url;
}

MediaTrackType DashMediaTrack::getType() {
    return type;
}

std::vector<MediaChunk::Ptr>& DashMediaTrack::getChunks() {
    return chunks;
}

std::pair<int, int> DashMediaTrack::getResolution() {
    return resolution;
}

const std::string& DashMediaTrack::getId() {
    return id;
}

const std::string& DashMediaTrack::getName() {
    return name;
}

const std::string& DashMediaTrack::getLanguage() {
    return language;
}

int DashMediaTrack::getBitrate() {
    return bitrate;
}

void DashMediaTrack::setUrl(const std::string& value) {
    url = value;
}

void DashMediaTrack::setType(MediaTrackType value) {
    type = value;
}

void DashMediaTrack::setChunks(std::vector<MediaChunk::Ptr>& value) {
    chunks = value;
}

void DashMediaTrack::setResolution(std::pair<int, int> value) {
    resolution = value;
}

void DashMediaTrack::setLanguage(const std::string& value) {
    language = value;
}

void DashMediaTrack::setName(const std::string& value) {
    name = value;
}

void DashMediaTrack::setBitrate(int value) {
    bitrate = value;
}

void DashMediaTrack::setRefusal(const std::string& value) {
    refusal = value;
    refusedItself = !value.empty();
}

void DashMediaTrack::shareRefusal(const std::string& value) {
    if (refusal.empty()) refusal = value;
}

void DashMediaTrack::createChunks(DashRepresentationElement::Ptr representation,
                                  DashSegmentTemplateElement::Ptr segmentTemplate, const std::string& baseUrl) {
    DashChunkBudget budget;
    createChunks(std::move(representation), std::move(segmentTemplate), baseUrl, std::nullopt, budget);
}

void DashMediaTrack::createChunks(DashRepresentationElement::Ptr representation,
                                  DashSegmentTemplateElement::Ptr segmentTemplate, const std::string& baseUrl,
                                  const std::optional<DashDuration>& periodLength, DashChunkBudget& budget) {
    if (!representation || !segmentTemplate) {
        YV_THROW_LOGGED(nullptr, "A Representation and a SegmentTemplate are needed to make chunks");
    }
    std::string mediaUrl = DashBaseUrl::resolve(baseUrl, segmentTemplate->getMediaTemplate());
    budget.spendTextBytes(
        DashTemplateText::filledLength(mediaUrl, DashTemplateText::RepresentationId, representation->getIdentifier()));
    DashTemplateText::fill(mediaUrl, DashTemplateText::RepresentationId, representation->getIdentifier());
    if (segmentTemplate->getTimeline()) {
        YV_LOG_DEBUG(nullptr, "Creating chunks using SegmentTimeline");
        createChunksUsingSegmentTimeline(mediaUrl, segmentTemplate, periodLength, budget);
    } else {
        YV_LOG_DEBUG(nullptr, "Creating chunks using duration");
        createChunksUsingDuration(mediaUrl, segmentTemplate, periodLength, budget);
    }
}

void DashMediaTrack::createChunksUsingSegmentTimeline(std::string mediaUrl,
                                                      DashSegmentTemplateElement::Ptr segmentTemplate) {
    DashChunkBudget budget;
    createChunksUsingSegmentTimeline(std::move(mediaUrl), std::move(segmentTemplate), std::nullopt, budget);
}

void DashMediaTrack::createChunksUsingSegmentTimeline(std::string mediaUrl,
                                                      DashSegmentTemplateElement::Ptr segmentTemplate,
                                                      const std::optional<DashDuration>& periodLength,
                                                      DashChunkBudget& budget) {
    if (!segmentTemplate || !segmentTemplate->getTimeline()) {
        YV_THROW_LOGGED(nullptr, "A SegmentTemplate with a SegmentTimeline is needed to make chunks");
    }
    const auto& segments = segmentTemplate->getTimeline()->getSegments();
    const unsigned int timescale = segmentTemplate->getTimescale();
    budget.walkTimelineEntries(segments.size());
    const std::vector<unsigned long long> counts = segmentCounts(*segmentTemplate, periodLength);
    std::vector<Run> runs;
    long long time = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const DashSegmentElement& segment = *segments[i];
        if (segment.getStartTime() != -1) time = segment.getStartTime();
        const long long d = segment.getDuration();
        budget.reserveChunks(counts[i]);
        if (counts[i] > 0) runs.push_back({time, counts[i], d, static_cast<float>(d) / static_cast<float>(timescale)});
        time = advance(time, counts[i], d);
    }
    appendChunks(mediaUrl, DashTemplateText::Time, runs, budget);
}

std::vector<unsigned long long> DashMediaTrack::segmentCounts(const DashSegmentTemplateElement& segmentTemplate,
                                                              const std::optional<DashDuration>& periodLength) {
    std::vector<unsigned long long> counts;
    const auto timeline = segmentTemplate.getTimeline();
    if (!timeline) return counts;
    const auto& segments = timeline->getSegments();
    const unsigned int timescale = segmentTemplate.getTimescale();
    counts.reserve(segments.size());
    long long time = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i]) YV_THROW_LOGGED(nullptr, "NULL DashSegmentElement pointer passed");
        const DashSegmentElement& segment = *segments[i];
        if (segment.getStartTime() != -1) time = segment.getStartTime();
        const long long d = segment.getDuration();
        unsigned long long count = 0;
        if (segment.getRepetitions() >= 0) {
            count = static_cast<unsigned long long>(segment.getRepetitions()) + 1;
        } else if (i + 1 < segments.size()) {
            // A negative repeat count runs up to the start of the next S, when that S states one.
            const long long next = segments[i + 1] ? segments[i + 1]->getStartTime() : -1;
            if (next != -1) count = segmentsBetween(time, next, d);
        } else if (periodLength && isPositive(timescale)) {
            // Times are media times: the Period ends its length after the presentation time offset.
            const long long offset = std::max(segmentTemplate.getPresentationTimeOffset(), 0LL);
            count = periodLength->segmentsFrom(advance(time, 1, -offset), d, timescale);
        }
        counts.push_back(count);
        time = advance(time, count, d);
    }
    // The segments end at endNumber, whatever the timeline lists after it.
    if (auto left = segmentsUpToEnd(segmentTemplate)) {
        for (auto& count : counts) {
            count = std::min(count, *left);
            *left -= count;
        }
    }
    return counts;
}

std::string DashMediaTrack::unheldDerivedNumber(const DashSegmentTemplateElement& segmentTemplate,
                                                const std::optional<DashDuration>& periodLength) {
    const char* const beyond = " past 9223372036854775807, which the reader cannot hold";
    if (const auto timeline = segmentTemplate.getTimeline()) {
        const auto counts = segmentCounts(segmentTemplate, periodLength);
        const auto& segments = timeline->getSegments();
        long long time = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            if (segments[i]->getStartTime() != -1) time = segments[i]->getStartTime();
            const long long d = segments[i]->getDuration();
            // The last segment's time, and where the next S starts when it states no t of its own.
            const bool nextFollows = i + 1 < segments.size() && segments[i + 1]->getStartTime() == -1;
            if (counts[i] > 0 && !fits(time, counts[i] - 1, d))
                return std::string("its SegmentTimeline times segments") + beyond;
            if (nextFollows && !fits(time, counts[i], d))
                return std::string("its SegmentTimeline times segments") + beyond;
            time = advance(time, counts[i], d);
        }
        return std::string();
    }
    const unsigned long long count = numberedSegments(segmentTemplate, periodLength);
    const long long startNumber = segmentTemplate.getStartNumber() == -1 ? 1 : segmentTemplate.getStartNumber();
    if (count > 0 && !fits(startNumber, count - 1, 1))
        return std::string("its SegmentTemplate numbers segments") + beyond;
    return std::string();
}

unsigned long long DashMediaTrack::numberedSegments(const DashSegmentTemplateElement& segmentTemplate,
                                                    const std::optional<DashDuration>& periodLength) {
    const long long duration = segmentTemplate.getDuration();
    const unsigned int timescale = segmentTemplate.getTimescale();
    unsigned long long count = 1;
    if (periodLength && duration > 0 && isPositive(timescale))
        count = periodLength->segmentsFrom(0, duration, timescale);
    if (auto left = segmentsUpToEnd(segmentTemplate)) count = std::min(count, *left);
    return count;
}

void DashMediaTrack::createChunksUsingDuration(std::string mediaUrl, DashSegmentTemplateElement::Ptr segmentTemplate) {
    DashChunkBudget budget;
    createChunksUsingDuration(std::move(mediaUrl), std::move(segmentTemplate), std::nullopt, budget);
}

void DashMediaTrack::createChunksUsingDuration(std::string mediaUrl, DashSegmentTemplateElement::Ptr segmentTemplate,
                                               const std::optional<DashDuration>& periodLength,
                                               DashChunkBudget& budget) {
    if (!segmentTemplate) YV_THROW_LOGGED(nullptr, "A SegmentTemplate is needed to make chunks");
    const long long duration = segmentTemplate->getDuration();
    const unsigned int timescale = segmentTemplate->getTimescale();
    const unsigned long long count = numberedSegments(*segmentTemplate, periodLength);
    budget.reserveChunks(count);
    const long long startNumber = segmentTemplate->getStartNumber() == -1 ? 1 : segmentTemplate->getStartNumber();
    if (count > 0) {
        std::string first = mediaUrl;
        DashTemplateText::fill(first, DashTemplateText::Number, utils::toString<long long>(startNumber));
        YV_LOG_DEBUG(nullptr, "segmentUrlTemplate = %s", first.c_str());
    }
    appendChunks(mediaUrl, DashTemplateText::Number,
                 {{startNumber, count, 1, static_cast<float>(duration) / static_cast<float>(timescale)}}, budget);
}

void DashMediaTrack::addChunk(long long time, float duration, std::string chunkUrl) {
    DashTemplateText::fill(chunkUrl, DashTemplateText::Time, utils::toString<long long>(time));
    chunks.push_back(std::make_shared<DashMediaChunk>(std::move(chunkUrl), duration));
}

void DashMediaTrack::appendChunks(const std::string& mediaUrl, const char* placeholder, const std::vector<Run>& runs,
                                  DashChunkBudget& budget) {
    unsigned long long total = 0;
    for (const Run& run : runs) total += run.count;
    if (total == 0) return;
    DashTemplateText::require(mediaUrl, placeholder);
    DashTemplateText::refuseUnfilled(mediaUrl, placeholder);

    const std::vector<std::string> pieces = DashTemplateText::split(mediaUrl, placeholder);
    size_t fixedLength = 0;
    for (const auto& piece : pieces) fixedLength += piece.size();
    const size_t slots = pieces.size() - 1;
    // Every value takes at least one digit, so the shortest URLs are known before any is made.
    budget.spendTextBytes(total * (fixedLength + slots));
    chunks.reserve(chunks.size() + total);

    std::string chunkUrl;
    for (const Run& run : runs) {
        long long value = run.first;
        for (unsigned long long i = 0; i < run.count; ++i, value = advance(value, 1, run.step)) {
            const std::string number = utils::toString<long long>(value);
            budget.spendTextBytes(slots * (number.size() - 1));
            chunkUrl.clear();
            chunkUrl.reserve(fixedLength + slots * number.size());
            chunkUrl += pieces[0];
            for (size_t slot = 1; slot < pieces.size(); ++slot) chunkUrl.append(number).append(pieces[slot]);
            chunks.push_back(std::make_shared<DashMediaChunk>(chunkUrl, run.duration));
        }
    }
}

}  // namespace yv::core::media::playlist::dash
