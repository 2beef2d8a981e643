#include <gtest/gtest.h>

#include "DashTestSupport.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/DashMediaTrack.h"

// Manifests drawn at random from the forms that the reader accepts, each compared with the chunks
// that the rules of ISO/IEC 23009-1 give, worked out here from what the manifest states: a Period
// starts at its start, else where the one before ends when that one states its duration, the first
// at 0; it lasts its duration, else until the next Period starts, the last until the presentation
// ends; a duration template gives ceil(length / duration) segments numbered from startNumber (1
// without one); an S repeats r more times, or with r="-1" until the next S starts or the Period ends,
// the end being presentationTimeOffset plus the length in media time; no segment is numbered past
// endNumber. Elements are known by namespace, whatever their prefix, and the text of a BaseURL is its
// character data, comments left out. A Representation id may recur in several Periods; one that is
// refused in any of them is refused in all, as its tracks are downloaded together.

namespace {

using yv::test::dash::Chunk;

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::dash;

/// What a track should be: its chunks, or refused because the manifest does not count its segments.
struct Expected {
    std::string id;
    bool refused = false;
    /// Refused because a namesake in another Period is, its own chunks given all the same.
    bool refusedWithNamesake = false;
    std::vector<Chunk> chunks;
};

/// Milliseconds as an ISO 8601 duration, in whole seconds where it can be.
std::string isoDuration(unsigned long long ms) {
    std::ostringstream text;
    text << "PT" << ms / 1000;
    if (ms % 1000 != 0) {
        text << '.';
        text.width(3);
        text.fill('0');
        text << ms % 1000;
    }
    text << 'S';
    return text.str();
}

unsigned long long ceilDivide(unsigned long long numerator, unsigned long long denominator) {
    return numerator / denominator + (numerator % denominator != 0 ? 1 : 0);
}

class Draw {
public:
    explicit Draw(unsigned seed) : random(seed) {}

    unsigned long long between(unsigned long long low, unsigned long long high) {
        return std::uniform_int_distribution<unsigned long long>(low, high)(random);
    }
    bool chance(int percent) { return between(1, 100) <= static_cast<unsigned long long>(percent); }

    unsigned long long timescale() {
        static const unsigned long long common[] = {1, 10, 1000, 48000, 90000, 10000000, 1000000000};
        return chance(70) ? common[between(0, 6)] : between(1, 1000000000);
    }

    /// A BaseURL of one of the forms that a service writes, or none; the expected text in front.
    std::string baseUrl(const std::string& level, std::string& prefix) {
        switch (between(0, 4)) {
            case 0:
            case 1:
                return "";
            case 2:
                prefix += level + "/";
                // Comments are no part of the text, wherever they stand in it.
                if (chance(30)) return "<BaseURL><!-- " + level + " -->" + level + "<!---->/</BaseURL>";
                return "<BaseURL>" + level + "/</BaseURL>";
            case 3: {
                // A rooted folder keeps only the scheme and host of an absolute base above it.
                const auto authority = prefix.find("://");
                prefix = (authority == std::string::npos ? "" : prefix.substr(0, prefix.find('/', authority + 3))) +
                         "/" + level + "-root/";
                return "<BaseURL>/" + level + "-root/</BaseURL>";
            }
            default:
                prefix = "http://cdn.example/" + level + "/";
                if (chance(30)) return "<BaseURL>\n  <!-- the CDN -->\n  " + prefix + "\n</BaseURL>";
                return "<BaseURL>" + prefix + "</BaseURL>";
        }
    }

private:
    std::mt19937_64 random;
};

struct Presentation {
    std::string text;
    std::vector<Expected> tracks;
};

/// A set with a duration template for a Period of the given length, or without length.
std::string durationTemplate(Draw& draw, const std::optional<unsigned long long>& lengthMs, const std::string& id,
                             const std::string& prefix, Expected& expected) {
    const unsigned long long timescale = draw.timescale();
    // At most about forty segments, whatever the length.
    const unsigned long long shortest = ceilDivide(20000 * timescale, 1000 * 40);
    const unsigned long long duration = draw.chance(20) ? shortest : draw.between(shortest, shortest * 8);
    const bool hasStart = draw.chance(60);
    const unsigned long long startNumber = hasStart ? draw.between(0, 5000000000ull) : 1;
    // endNumber names the last segment, before the Period's end or after it.
    const bool hasEnd = draw.chance(30);
    const unsigned long long endNumber = hasEnd ? startNumber + draw.between(0, 45) : 0;
    std::string text = "<SegmentTemplate timescale='" + std::to_string(timescale) + "' duration='" +
                       std::to_string(duration) + "'" +
                       (hasStart ? " startNumber='" + std::to_string(startNumber) + "'" : std::string()) +
                       (hasEnd ? " endNumber='" + std::to_string(endNumber) + "'" : std::string()) +
                       " initialization='i-$RepresentationID$.mp4' media='$RepresentationID$-$Number$.m4s'/>";
    if (!lengthMs) {
        expected.refused = true;
        return text;
    }
    unsigned long long count = ceilDivide(*lengthMs * timescale, 1000 * duration);
    if (hasEnd) count = std::min(count, endNumber - startNumber + 1);
    for (unsigned long long i = 0; i < count; ++i) {
        expected.chunks.push_back({prefix + id + "-" + std::to_string(startNumber + i) + ".m4s",
                                   static_cast<float>(duration) / static_cast<float>(timescale)});
    }
    return text;
}

/// A set with a timeline: entries with and without t, gaps, and r of 0, n and -1.
std::string timelineTemplate(Draw& draw, const std::optional<unsigned long long>& lengthMs, const std::string& id,
                             const std::string& prefix, Expected& expected) {
    const unsigned long long timescale = draw.timescale();
    const bool hasOffset = draw.chance(50);
    const unsigned long long offset = hasOffset ? draw.between(0, 1000000000000ull) : 0;
    // The segments are numbered from startNumber (1 without one) up to endNumber, whatever their names.
    const bool hasEnd = draw.chance(25);
    const bool hasStart = hasEnd && draw.chance(50);
    const unsigned long long startNumber = hasStart ? draw.between(0, 1000) : 1;
    const unsigned long long endNumber = hasEnd ? startNumber + draw.between(0, 30) : 0;
    std::string text = "<SegmentTemplate timescale='" + std::to_string(timescale) + "'" +
                       (hasOffset ? " presentationTimeOffset='" + std::to_string(offset) + "'" : std::string()) +
                       (hasStart ? " startNumber='" + std::to_string(startNumber) + "'" : std::string()) +
                       (hasEnd ? " endNumber='" + std::to_string(endNumber) + "'" : std::string()) +
                       " initialization='i-$RepresentationID$.mp4' media='$RepresentationID$-$Time$.m4s'>"
                       "<SegmentTimeline>";
    // The last entry's end, in thousandths of a tick: the offset plus the Period's length.
    const std::optional<unsigned long long> endMilliTicks =
        lengthMs ? std::optional<unsigned long long>(offset * 1000 + *lengthMs * timescale) : std::nullopt;
    const unsigned long long unit = ceilDivide(20000 * timescale, 1000 * 40);
    unsigned long long time = offset + (draw.chance(30) ? draw.between(0, unit) : 0);
    const int entries = static_cast<int>(draw.between(1, 5));
    bool refused = false;
    bool repeatedUpToHere = false;
    std::vector<Chunk> chunks;
    for (int i = 0; i < entries; ++i) {
        const bool last = i + 1 == entries;
        // A gap only where no repetition runs up to this entry, whose t then says where it ends.
        const bool gap = i > 0 && !repeatedUpToHere && draw.chance(30);
        if (gap) time += draw.between(1, unit);
        const bool statesT =
            (i == 0 && (time != 0 || draw.chance(50))) || gap || repeatedUpToHere || (i > 0 && draw.chance(20));
        const int kind = static_cast<int>(draw.between(0, 2));
        const long long r = kind == 0 ? 0 : kind == 1 ? static_cast<long long>(draw.between(1, 5)) : -1;
        unsigned long long d = draw.between(1, unit * 4);
        unsigned long long count = r >= 0 ? static_cast<unsigned long long>(r) + 1 : 0;
        unsigned long long next = 0;
        if (r < 0 && !last) {
            next = time + draw.between(0, d * 6);
            count = ceilDivide(next - time, d);
        } else if (r < 0 && endMilliTicks) {
            const unsigned long long at = time * 1000;
            // Long enough that at most forty segments reach the end.
            if (*endMilliTicks > at) d = std::max(d, ceilDivide(*endMilliTicks - at, 1000 * 40));
            count = *endMilliTicks <= at ? 0 : ceilDivide(*endMilliTicks - at, d * 1000);
        } else if (r < 0) {
            refused = true;
        }
        text += "<S" + (statesT ? " t='" + std::to_string(time) + "'" : std::string()) + " d='" + std::to_string(d) +
                "'" + (r != 0 || draw.chance(30) ? " r='" + std::to_string(r) + "'" : std::string()) + "/>";
        for (unsigned long long k = 0; k < count; ++k) {
            chunks.push_back({prefix + id + "-" + std::to_string(time + k * d) + ".m4s",
                              static_cast<float>(d) / static_cast<float>(timescale)});
        }
        repeatedUpToHere = r < 0 && !last;
        time = repeatedUpToHere ? next : time + count * d;
    }
    if (hasEnd && chunks.size() > endNumber - startNumber + 1) chunks.resize(endNumber - startNumber + 1);
    expected.refused = refused;
    if (!refused) expected.chunks = chunks;
    return text + "</SegmentTimeline></SegmentTemplate>";
}

/// The manifest with every element on a prefix bound to the DASH namespace, and no default namespace.
std::string prefixed(const std::string& text, const std::string& prefix) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        out += text[at];
        if (text[at] != '<') continue;
        if (at + 1 < text.size() && text[at + 1] == '/') out += text[++at];
        if (at + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[at + 1]))) out += prefix + ":";
    }
    const std::string root = "<" + prefix + ":MPD";
    return out.insert(root.size(), " xmlns:" + prefix + "='urn:mpeg:dash:schema:mpd:2011'");
}

Presentation draw(unsigned seed) {
    Draw draw(seed);
    const int periods = static_cast<int>(draw.between(1, 4));
    std::vector<unsigned long long> lengths, starts;
    unsigned long long total = 0;
    for (int i = 0; i < periods; ++i) {
        starts.push_back(total);
        lengths.push_back(draw.chance(20) ? draw.between(1, 20) * 2000 / 2 : draw.between(1, 20000));
        total += lengths.back();
    }
    const bool statesEnd = draw.chance(80);
    Presentation presentation;
    std::string mpdPrefix;
    std::string text = "<MPD profiles='urn:mpeg:dash:profile:isoff-on-demand:2011' minBufferTime='PT2S' type='static'" +
                       (statesEnd ? " mediaPresentationDuration='" + isoDuration(total) + "'" : std::string()) + ">" +
                       draw.baseUrl("m", mpdPrefix);

    // What each Period states, and from that alone its start and length.
    std::vector<bool> statesStart, statesDuration;
    for (int i = 0; i < periods; ++i) {
        statesStart.push_back(draw.chance(50));
        statesDuration.push_back(draw.chance(50));
    }
    std::vector<std::optional<unsigned long long>> start(periods), length(periods);
    for (int i = 0; i < periods; ++i) {
        if (statesStart[i]) {
            start[i] = starts[i];
        } else if (i == 0) {
            start[i] = 0;
        } else if (start[i - 1] && statesDuration[i - 1]) {
            start[i] = *start[i - 1] + lengths[i - 1];
        }
    }
    for (int i = 0; i < periods; ++i) {
        if (statesDuration[i]) {
            length[i] = lengths[i];
        } else if (i + 1 < periods) {
            if (start[i + 1] && start[i]) length[i] = *start[i + 1] - *start[i];
        } else if (statesEnd && start[i]) {
            length[i] = total - *start[i];
        }
    }

    const bool sharedIds = periods > 1 && draw.chance(50);
    for (int i = 0; i < periods; ++i) {
        std::string periodPrefix = mpdPrefix;
        text += "<Period" + (statesStart[i] ? " start='" + isoDuration(starts[i]) + "'" : std::string()) +
                (statesDuration[i] ? " duration='" + isoDuration(lengths[i]) + "'" : std::string()) + ">" +
                draw.baseUrl("p" + std::to_string(i), periodPrefix);
        const int sets = static_cast<int>(draw.between(1, 2));
        for (int j = 0; j < sets; ++j) {
            std::string setPrefix = periodPrefix;
            const std::string setBase = draw.baseUrl("s" + std::to_string(j), setPrefix);
            std::string representationPrefix = setPrefix;
            // The sets of one place in each Period carry one id, as the same content goes on.
            const std::string id = (sharedIds ? "" : "p" + std::to_string(i)) + "s" + std::to_string(j);
            std::string ownBase = draw.baseUrl("r", representationPrefix);
            Expected expected;
            expected.id = id;
            const std::string segmentTemplate =
                draw.chance(50) ? durationTemplate(draw, length[i], id, representationPrefix, expected)
                                : timelineTemplate(draw, length[i], id, representationPrefix, expected);
            // A form whose segments are not read: a SegmentList of the Representation's own.
            if (draw.chance(8)) {
                ownBase += "<SegmentList duration='1'><SegmentURL media='x.m4s'/></SegmentList>";
                expected.refused = true;
                expected.chunks.clear();
            }
            text += "<AdaptationSet contentType='video' mimeType='video/mp4'>" + setBase + segmentTemplate +
                    "<Representation id='" + id + "' bandwidth='100000'>" + ownBase +
                    "</Representation></AdaptationSet>";
            presentation.tracks.push_back(expected);
        }
        text += "</Period>";
    }
    text += "</MPD>";
    for (auto& track : presentation.tracks) {
        for (const auto& namesake : presentation.tracks) {
            if (namesake.id == track.id && namesake.refused && !track.refused) track.refusedWithNamesake = true;
        }
    }
    presentation.text = draw.chance(30) ? prefixed(text, draw.chance(50) ? "mpd" : "d") : text;
    return presentation;
}

TEST(DashTimingProperty, EveryDrawnManifestGivesTheChunksThatTheStandardDerives) {
    constexpr unsigned Draws = 600;
    unsigned refusedTracks = 0, refusedWithNamesakes = 0, chunkCount = 0;
    for (unsigned seed = 1; seed <= Draws; ++seed) {
        const Presentation presentation = draw(seed);
        SCOPED_TRACE(presentation.text);
        DashMediaPlaylist playlist(presentation.text);
        auto& tracks = playlist.getTracks();
        ASSERT_EQ(tracks.size(), presentation.tracks.size());
        for (size_t i = 0; i < tracks.size(); ++i) {
            const auto& expected = presentation.tracks[i];
            const auto track = std::static_pointer_cast<DashMediaTrack>(tracks[i]);
            ASSERT_EQ(track->getId(), expected.id);
            EXPECT_EQ(!track->getRefusal().empty(), expected.refused || expected.refusedWithNamesake)
                << expected.id << ": " << track->getRefusal();
            EXPECT_EQ(track->isAddressed(), !expected.refused) << expected.id;
            std::vector<Chunk> chunks;
            for (const auto& chunk : track->getChunks()) chunks.push_back({chunk->getUrl(), chunk->getDuration()});
            EXPECT_EQ(chunks, expected.chunks) << expected.id;
            refusedTracks += expected.refused ? 1 : 0;
            refusedWithNamesakes += expected.refusedWithNamesake ? 1 : 0;
            chunkCount += static_cast<unsigned>(chunks.size());
        }
        if (HasFailure()) break;
    }
    // The draws reach both outcomes in numbers.
    EXPECT_GT(refusedTracks, Draws / 20);
    EXPECT_GT(refusedWithNamesakes, Draws / 20);
    EXPECT_GT(chunkCount, Draws * 10);
}

}  // namespace
