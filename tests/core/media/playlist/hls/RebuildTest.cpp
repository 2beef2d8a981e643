/*
 * Checks the rebuilding of playlists against a table of exact texts and against 400 playlists made
 * from seeds. Both tests send a text through rebuild by a chosen Road, then feed the result back
 * in to see that it no longer changes. For the seeded test a maker returns a roughened text to
 * read, together with the text to expect on each road. Most roads are compared line by line with
 * attributes in any order; the chunks road is compared by what viewOf, a small reader separate
 * from HLSParser, gathers from both texts. Random draws come from one generator in sequence, so
 * adding or moving a draw changes what the later ones produce.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>

#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/media/playlist/hls/HLSParser.h"
#include "core/utils/StringUtils.h"

// Every way in which a playlist is read and written again: the tags alone, a media playlist's tags,
// a media playlist rebuilt from its chunks, a master playlist's tags, and a master playlist rebuilt
// from its tracks. Each must write what was read (as far as it models it, and nothing that was not
// there), and writing what it wrote must change nothing.

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::hls;
using yv::core::utils::splitString;

// The order here is also the order in which Made::rebuilt, a map keyed by Road, is walked. A new
// road needs a branch in both nameOf and rebuild, since each falls through to an empty string for
// a value it does not handle.
enum class Road { Tags, MediaTags, Chunks, MasterTags, Tracks };

const char* nameOf(Road road) {
    switch (road) {
        case Road::Tags:
            return "tags";
        case Road::MediaTags:
            return "media playlist";
        case Road::Chunks:
            return "chunks";
        case Road::MasterTags:
            return "master playlist";
        case Road::Tracks:
            return "tracks";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point at a road left out.
    return "";
}

// New parser, track and playlist objects are made on each call, so a second rebuild starts from
// the text alone and cannot lean on state left by the first.
std::string rebuild(Road road, const std::string& text) {
    switch (road) {
        case Road::Tags: {
            HLSParser parser;
            auto tags = parser.parse(text);
            return parser.compose(tags);
        }
        case Road::MediaTags:
        case Road::Chunks: {
            auto track = std::make_shared<HLSMediaTrack>("t");
            track->parseChunks(text);
            // Without this call makeM3u8 writes from the tags that were read, and adds no
            // EXT-X-ENDLIST. After it the text comes from the chunks, and the table expects a
            // closing EXT-X-ENDLIST whether or not one was read.
            if (road == Road::Chunks) track->makeTags();
            return track->makeM3u8();
        }
        case Road::MasterTags:
        case Road::Tracks: {
            auto playlist = std::make_shared<HLSMediaPlaylist>(text);
            // The same choice for a master playlist: after makeTags the text holds what the tracks
            // give, which is why the last case of the table expects EXT-X-VERSION to be gone.
            if (road == Road::Tracks) playlist->makeTags();
            return playlist->makeM3u8();
        }
    }
    return "";
}

TEST(Rebuild, WritesWhatWasReadOnEveryRoadAndThenChangesNothing) {
    // Whole-number durations and no version line: such a text needs nothing above version 1, so
    // the rebuilt texts that start with this have no EXT-X-VERSION. The cases with decimals such
    // as 6.0 expect version 3 to be written.
    const std::string media = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n";
    const std::string segment = "#EXTINF:4,\na.ts\n";
    const std::string end = "#EXT-X-ENDLIST\n";
    // One expected text serves all the roads of a case, so a road belongs in the list only where
    // it writes exactly the same as the others. Where the chunks would add EXT-X-ENDLIST or a
    // version, the input has a case of its own.
    const struct {
        const char* what;
        std::vector<Road> roads;
        std::string text;
        // Compared as a whole string, so line order, attribute order and the final line break all
        // count, unlike in the random test.
        std::string rebuilt;
    } cases[] = {
        {"the media sequence is kept",
         {Road::Chunks},
         media + "#EXT-X-MEDIA-SEQUENCE:5\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n" + segment + end,
         media + "#EXT-X-MEDIA-SEQUENCE:5\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n" + segment + end},
        {"a sequence beyond 32 bits",
         {Road::Chunks},
         media + "#EXT-X-MEDIA-SEQUENCE:18446744073709551615\n" + segment,
         media + "#EXT-X-MEDIA-SEQUENCE:18446744073709551615\n" + segment + end},
        {"no sequence read, none written", {Road::Chunks}, media + segment + end, media + segment + end},
        {"a key without encryption",
         {Road::Chunks, Road::MediaTags},
         media + "#EXT-X-KEY:METHOD=NONE\n" + segment + end,
         media + "#EXT-X-KEY:METHOD=NONE\n" + segment + end},
        {"a key without encryption that names a URI all the same",
         {Road::Chunks},
         media + "#EXT-X-KEY:METHOD=NONE,URI=\"k.bin\"\n" + segment + end,
         media + "#EXT-X-KEY:METHOD=NONE,URI=\"k.bin\"\n" + segment + end},
        {"a blank after a last quoted value",
         {Road::Tags, Road::MediaTags},
         "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\" \n",
         "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n"},
        {"a blank after a last quoted value, rebuilt from the fields",
         {Road::Chunks},
         media + "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\" \n" + segment,
         media + "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n" + segment + end},
        {"blanks and tabs after values and keys",
         {Road::Tags, Road::MediaTags},
         "#EXT-X-KEY:METHOD=AES-128 \t,URI=\"k.bin\"\t, IV =0x0F \n#EXT-X-MEDIA-SEQUENCE:5\t\n",
         "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\",IV=0x0F\n#EXT-X-MEDIA-SEQUENCE:5\n"},
        {"a sequence with a blank after it",
         {Road::Chunks},
         media + "#EXT-X-MEDIA-SEQUENCE:7 \n" + segment,
         media + "#EXT-X-MEDIA-SEQUENCE:7\n" + segment + end},
        {"a blank after a flag",
         {Road::Tags, Road::MasterTags, Road::Tracks},
         "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"en\",AUTOSELECT=YES \n",
         "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"en\",AUTOSELECT=YES\n"},
        {"closed captions get no URI and keep their channel",
         {Road::MasterTags, Road::Tracks},
         "#EXTM3U\n#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"English\",INSTREAM-ID=\"CC1\"\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=1280000,CLOSED-CAPTIONS=\"cc\"\nv.m3u8\n",
         "#EXTM3U\n#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"English\",INSTREAM-ID=\"CC1\"\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=1280000,CLOSED-CAPTIONS=\"cc\"\nv.m3u8\n"},
        {"no PROGRAM-ID, AUTOSELECT or URI that was not read",
         {Road::MasterTags, Road::Tracks},
         "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"main\",DEFAULT=YES\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=5000,CODECS=\"avc1.4d401f,mp4a.40.2\",AUDIO=\"a\"\nv.m3u8\n",
         "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"main\",DEFAULT=YES\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=5000,CODECS=\"avc1.4d401f,mp4a.40.2\",AUDIO=\"a\"\nv.m3u8\n"},
        {"a rendition without attributes stays one",
         {Road::MasterTags, Road::Tracks},
         "#EXTM3U\n#EXT-X-MEDIA:x\n",
         "#EXTM3U\n#EXT-X-MEDIA:\n"},
        {"blanks, tabs and a byte order mark before tags",
         {Road::Tags, Road::MediaTags},
         "\xEF\xBB\xBF#EXTM3U\n #EXT-X-TARGETDURATION:4\n\t#EXT-X-MEDIA-SEQUENCE:3\n \t#EXTINF:4,\na.ts\n  "
         "#EXT-X-ENDLIST\n",
         media + "#EXT-X-MEDIA-SEQUENCE:3\n" + segment + end},
        {"a byte order mark and a blank before a master playlist",
         {Road::MasterTags, Road::Tracks},
         "\xEF\xBB\xBF #EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=5\nv.m3u8\n",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=5\nv.m3u8\n"},
        {"values that end in =",
         {Road::Tags, Road::MediaTags},
         "#EXT-X-CUE:SCTE35=/DAlAAAAAAAAAP/wFAUAAAABf+//wpiQkv4ARKogAAEBAQAAQ6sodg==,ID=a=\n",
         "#EXT-X-CUE:SCTE35=/DAlAAAAAAAAAP/wFAUAAAABf+//wpiQkv4ARKogAAEBAQAAQ6sodg==,ID=a=\n"},
        {"titles, durations as written, and a colon with nothing after it",
         {Road::Tags, Road::MediaTags},
         "#EXTINF:5.99467,pid=180\na.ts\n#EXT-X-CUE-OUT:\n#EXTINF:9.138255,\nb.ts\n#EXTINF:10.49999,\nc.ts\n",
         "#EXTINF:5.99467,pid=180\na.ts\n#EXT-X-CUE-OUT:\n#EXTINF:9.138255,\nb.ts\n#EXTINF:10.49999,\nc.ts\n"},
        {"a bandwidth beyond 32 bits",
         {Road::Tags, Road::MasterTags, Road::Tracks},
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=5000000000,AVERAGE-BANDWIDTH=4000000000\nv.m3u8\n",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=5000000000,AVERAGE-BANDWIDTH=4000000000\nv.m3u8\n"},
        {"a key among a segment's tags",
         {Road::Chunks},
         "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\n#EXT-X-KEY:METHOD=AES-128,URI=\"k0.bin\"\nseg-0.ts\n"
         "#EXTINF:6.0,\nseg-1.ts\n#EXT-X-ENDLIST\n",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXT-X-KEY:METHOD=AES-128,URI=\"k0.bin\"\n"
         "#EXTINF:6.0,\nseg-0.ts\n#EXTINF:6.0,\nseg-1.ts\n#EXT-X-ENDLIST\n"},
        {"no target duration read: the least that the rounded durations allow",
         {Road::Chunks},
         "#EXTM3U\n#EXTINF:10.49999,\na.ts\n#EXTINF:4.5,\nb.ts\n",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.49999,\na.ts\n#EXTINF:4.5,\nb.ts\n"
         "#EXT-X-ENDLIST\n"},
        {"fMP4 in one file: the map and the ranges, a missing offset written out",
         {Road::Chunks},
         "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MAP:URI=\"main.mp4\",BYTERANGE=\"720@0\"\n#EXTINF:2,\n"
         "#EXT-X-BYTERANGE:1000@720\nmain.mp4\n#EXT-X-BYTERANGE:1200\n#EXTINF:2,\nmain.mp4\n#EXT-X-ENDLIST\n",
         "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-TARGETDURATION:2\n#EXT-X-MAP:URI=\"main.mp4\",BYTERANGE=\"720@0\"\n"
         "#EXTINF:2,\n#EXT-X-BYTERANGE:1000@720\nmain.mp4\n#EXTINF:2,\n#EXT-X-BYTERANGE:1200@1720\nmain.mp4\n"
         "#EXT-X-ENDLIST\n"},
        {"the version read is kept",
         {Road::Chunks},
         "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:2\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2,\na.m4s\n",
         "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:2\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2,\na.m4s\n"
         "#EXT-X-ENDLIST\n"},
        {"keys of two formats, then none, then another",
         {Road::Chunks},
         "#EXTM3U\n#EXT-X-TARGETDURATION:4\n"
         "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://k1\",KEYFORMAT=\"com.apple.streamingkeydelivery\"\n"
         "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"data:text/plain;base64,AAAA\","
         "KEYFORMAT=\"urn:uuid:edef8ba9-79d6-4ace-a3c8-27dcd51d21ed\"\n"
         "#EXTINF:4,\na.ts\n#EXT-X-KEY:METHOD=NONE\n#EXTINF:4,\nb.ts\n#EXT-X-KEY:METHOD=AES-128,URI=\"k2.bin\"\n"
         "#EXTINF:4,\nc.ts\n#EXTINF:4,\nd.ts\n",
         "#EXTM3U\n#EXT-X-VERSION:5\n#EXT-X-TARGETDURATION:4\n"
         "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://k1\",KEYFORMAT=\"com.apple.streamingkeydelivery\"\n"
         "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"data:text/plain;base64,AAAA\","
         "KEYFORMAT=\"urn:uuid:edef8ba9-79d6-4ace-a3c8-27dcd51d21ed\"\n"
         "#EXTINF:4,\na.ts\n#EXT-X-KEY:METHOD=NONE\n#EXTINF:4,\nb.ts\n#EXT-X-KEY:METHOD=AES-128,URI=\"k2.bin\"\n"
         "#EXTINF:4,\nc.ts\n#EXTINF:4,\nd.ts\n#EXT-X-ENDLIST\n"},
        {"a key replaces only the key of its format",
         {Road::Chunks},
         "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-KEY:METHOD=AES-128,URI=\"a.bin\"\n"
         "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://k\",KEYFORMAT=\"com.apple.streamingkeydelivery\"\n#EXTINF:4,\n"
         "a.ts\n#EXT-X-KEY:METHOD=AES-128,URI=\"b.bin\"\n#EXTINF:4,\nb.ts\n",
         "#EXTM3U\n#EXT-X-VERSION:5\n#EXT-X-TARGETDURATION:4\n#EXT-X-KEY:METHOD=AES-128,URI=\"a.bin\"\n"
         "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://k\",KEYFORMAT=\"com.apple.streamingkeydelivery\"\n#EXTINF:4,\n"
         "a.ts\n#EXT-X-KEY:METHOD=AES-128,URI=\"b.bin\"\n#EXTINF:4,\nb.ts\n#EXT-X-ENDLIST\n"},
        {"discontinuities, gaps, variables and the playlist's own tags",
         {Road::Chunks},
         "#EXTM3U\n#EXT-X-VERSION:8\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n"
         "#EXT-X-DEFINE:NAME=\"cdn\",VALUE=\"https://cdn.example\"\n#EXTINF:4,\n{$cdn}/a.ts\n#EXT-X-DISCONTINUITY\n"
         "#EXTINF:4,\n{$cdn}/b.ts\n#EXT-X-GAP\n#EXTINF:4,\n{$cdn}/c.ts\n#EXT-X-ENDLIST\n",
         "#EXTM3U\n#EXT-X-VERSION:8\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n"
         "#EXT-X-DEFINE:NAME=\"cdn\",VALUE=\"https://cdn.example\"\n#EXTINF:4,\n{$cdn}/a.ts\n#EXT-X-DISCONTINUITY\n"
         "#EXTINF:4,\n{$cdn}/b.ts\n#EXT-X-GAP\n#EXTINF:4,\n{$cdn}/c.ts\n#EXT-X-ENDLIST\n"},
        {"what no player needs is left out: comments, and tags after the last segment",
         {Road::Chunks},
         "#EXTM3U\n#EXT-X-TARGETDURATION:4\n# packaged today\n#EXTINF:4,\na.ts\n#EXT-X-DISCONTINUITY\n",
         "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\na.ts\n#EXT-X-ENDLIST\n"},
        {"the tags that give no track are left out of a rebuild from the tracks",
         {Road::Tracks},
         "#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=5,RESOLUTION=2x2\n#EXT-X-OWN:A=1\nv."
         "m3u8\n",
         "#EXTM3U\n#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=5,RESOLUTION=2x2\n#EXT-X-OWN:A=1\nv.m3u8\n"},
    };
    for (const auto& c : cases) {
        for (const Road road : c.roads) {
            const std::string first = rebuild(road, c.text);
            EXPECT_EQ(first, c.rebuilt) << c.what << ", through the " << nameOf(road);
            // The input is the text just written, not the expected one, so this still judges
            // whether writing is stable when the check above has failed.
            EXPECT_EQ(rebuild(road, first), first) << c.what << ", through the " << nameOf(road);
        }
    }
}

// An attribute list as RFC 8216 (section 4.2) reads it: KEY=VALUE pairs separated by commas, a
// quoted-string running to its closing quote whatever it holds.
std::map<std::string, std::string> attributesOf(const std::string& list) {
    // Values keep their quotes, so "k.bin" with and without them are different values. The map
    // sorts by key, which drops the written order, and a repeated key keeps its last value.
    std::map<std::string, std::string> attributes;
    size_t at = 0;
    while (at < list.size()) {
        // The first = from here ends the key; later ones belong to the value. ID=a= therefore
        // gives the key ID and the value a=, and base64 padding survives.
        const size_t equals = list.find('=', at);
        // What is left holds no pair, as with the x of #EXT-X-MEDIA:x, and is ignored.
        if (equals == std::string::npos) break;
        const std::string key = list.substr(at, equals - at);
        size_t end = equals + 1;
        if (end < list.size() && list[end] == '"') end = list.find('"', end + 1) + 1;
        // The last pair has no comma after it; find then returns npos, and min brings that back to
        // the end of the list. The next start is one past the end, which stops the loop.
        end = std::min(list.find(',', end), list.size());
        attributes[key] = list.substr(equals + 1, end - equals - 1);
        at = end + 1;
    }
    return attributes;
}

// Two lines say the same when they are the same text, or the same tag with the same attributes in
// any order (a writer may put the attributes that it sets itself where it likes).
void expectSameLines(const std::string& written, const std::string& expected, const std::string& what) {
    const auto lines = splitString(written, '\n');
    const auto wanted = splitString(expected, '\n');
    // Equal counts are what make indexing wanted by i valid below. A failed ASSERT leaves only
    // this helper, so the caller goes on to its second rebuild.
    ASSERT_EQ(lines.size(), wanted.size()) << what << "\n" << written << "\nexpected\n" << expected;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted[i]) continue;
        const auto colon = wanted[i].find(':');
        // Lines that differ may pass only if they can be attribute lists, with a colon and an
        // equals sign. A differing URI or #EXTM3U line fails here.
        ASSERT_TRUE(colon != std::string::npos && wanted[i].find('=') != std::string::npos)
            << what << ": " << lines[i] << " for " << wanted[i];
        // The colon is part of both pieces, so a tag whose name merely starts like the wanted one
        // does not match.
        EXPECT_EQ(lines[i].substr(0, colon + 1), wanted[i].substr(0, colon + 1)) << what;
        EXPECT_EQ(attributesOf(lines[i].substr(colon + 1)), attributesOf(wanted[i].substr(colon + 1)))
            << what << ": " << lines[i] << " for " << wanted[i];
    }
}

// The source of all random choices for one playlist. It is built from a seed and passed by
// reference through a maker, so each draw moves the same generator on.
class PlaylistMaker {
public:
    explicit PlaylistMaker(uint32_t seed) : random(seed) {}

    // True for remainders 0 to percent - 1: chance(20) holds for 0 to 19 out of 0 to 99. It uses
    // up one draw whatever the answer.
    bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
    // Gives 0 to limit - 1. The limit must not be 0, as it is the divisor.
    uint32_t below(uint32_t limit) { return random() % limit; }

    // The choices must not be empty, because their number becomes the limit of below. They are
    // built before the pick is drawn, so a make.below inside the list uses a draw even when its
    // entry is not taken. A braced list needs T spelled out, since it cannot be deduced from one.
    template <typename T>
    T pick(const std::vector<T>& choices) {
        return choices[below(static_cast<uint32_t>(choices.size()))];
    }

    /// Milliseconds written as a decimal number without trailing zeros, as a segment's duration.
    static std::string seconds(uint32_t milliseconds) {
        std::string text = std::to_string(milliseconds / 1000);
        // Adding 1000 and cutting the first digit pads the fraction to three places: 5 ms gives
        // 1005, then 005. So 12340 ms becomes 12 and 340, and then 12.34 once the zero is dropped.
        std::string fraction = std::to_string(1000 + milliseconds % 1000).substr(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        // Whole seconds lose all three zeros and get no point either: 4000 ms is written as 4,
        // which needs no version 3 for a decimal duration.
        return fraction.empty() ? text : text + "." + fraction;
    }

    /// A line as a careless writer ends it: the value may be followed by blanks or tabs, the line
    /// end by a carriage return.
    std::string decorated(const std::string& line) {
        std::string text = line;
        // The blanks go in before the carriage return, so a reader has to strip both kinds of
        // character, in whatever order they stand, to get the value back.
        if (chance(20)) text += pick<std::string>({" ", "\t", " \t ", "  "});
        if (crlf) text += "\r";
        return text + "\n";
    }

    /// Keys and values in the order given, separated by commas.
    static std::string list(const std::vector<std::pair<std::string, std::string>>& attributes) {
        std::string text;
        for (const auto& attribute : attributes) {
            text += (text.empty() ? "" : ",") + attribute.first + "=" + attribute.second;
        }
        return text;
    }

    // std::shuffle is not required to use the generator the same way in each standard library, so
    // a seed names the same playlist only within one library.
    template <typename T>
    void shuffle(std::vector<T>& items) {
        std::shuffle(items.begin(), items.end(), random);
    }

    // Set once at the start of each maker, so that all line ends of one playlist agree. The makers
    // also read it for lines that they do not pass to decorated.
    bool crlf = false;

private:
    std::mt19937 random;
};

// What a maker hands to the random test: the roughened text to read and, for each road that can
// take such a playlist, the text to compare with. For Road::Chunks that is the tidy original
// rather than the expected output, because its rebuild may differ in layout.
struct Made {
    std::string text;
    std::map<Road, std::string> rebuilt;
};

// A media playlist as RFC 8216 gives it to a reader (sections 4.3.2 to 4.3.4): for each segment its
// URI, the duration and title as written, the keys in effect (one per KEYFORMAT; METHOD=NONE ends
// them all), the initialization section in effect with the keys in effect where it stood, its byte
// range with the offset that a missing one stands for, its discontinuity and gap, and its other tags;
// and the playlist's version, target duration, media sequence and the tags of the whole playlist.
struct SegmentView {
    // All are kept as text, so 6.0 and 6 are different durations. keys and mapKeys hold joined key
    // lists and range is length@offset; empty means that none applied.
    std::string uri, duration, title, keys, map, mapKeys, range;
    bool discontinuity = false;
    bool gap = false;
    std::vector<std::string> others;
    // A field added to this struct must be added here too, or a rebuild that loses it would still
    // compare equal. The order of others counts.
    bool operator==(const SegmentView& o) const {
        return uri == o.uri && duration == o.duration && title == o.title && keys == o.keys && map == o.map &&
               mapKeys == o.mapKeys && range == o.range && discontinuity == o.discontinuity && gap == o.gap &&
               others == o.others;
    }
};

// There is no operator== here: expectSameMediaPlaylist compares field by field, since version and
// target may rightly differ when none was read. An empty string means that the tag was absent.
struct PlaylistView {
    std::string version, target, sequence;
    std::vector<std::string> playlistTags;
    std::vector<SegmentView> segments;
};

// Gives attribute lists that differ only in order the same text: B=2,A=1 and A=1,B=2 both become
// A=1;B=2;
std::string sortedAttributes(const std::string& list) {
    std::string text;
    for (const auto& attribute : attributesOf(list)) text += attribute.first + "=" + attribute.second + ";";
    return text;
}

// Walks the lines once with two kinds of state. Keys, map and the end of the last range carry over
// from segment to segment, while next and pendingRange collect what belongs to one segment and are
// emptied when its URI line closes it. Segment tags after the last URI therefore never reach the
// view.
PlaylistView viewOf(const std::string& text) {
    PlaylistView view;
    // Keyed by KEYFORMAT, so a new key replaces only the one of its own format. The map's order
    // also makes two keys of different formats read the same whichever was written first.
    std::map<std::string, std::string> keys;
    auto keysText = [&] {
        std::string all;
        for (const auto& key : keys) all += key.second + "|";
        return all;
    };
    // mapKeys is a copy of the keys taken when the map is read. A key that comes later changes the
    // segments after it but not how the map is encrypted, so a rebuild that moves a key across a
    // map is noticed.
    std::string map, mapKeys, rangeUri;
    unsigned long long rangeEnd = 0;
    bool rangeFollows = false;
    SegmentView next;
    std::string pendingRange;
    auto after = [](const std::string& line, const char* prefix, std::string& rest) {
        if (line.rfind(prefix, 0) != 0) return false;
        rest = line.substr(std::string(prefix).size());
        return true;
    };
    for (std::string line : splitString(text, '\n')) {
        // A line is cleaned in this order because a mark would hide the blanks or the # behind it.
        // It is taken from whichever line starts with it, which in the texts made here is the
        // first.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // Blanks are removed only in front of a tag or comment, so the later tests can look at the
        // first character. A URI keeps its leading blanks, and a difference there would show.
        if (line[first] == '#') line.erase(0, first);
        std::string rest;
        // EXT-X-ENDLIST is left out of the view because a rebuild from the chunks adds it where
        // the original had none.
        if (line == "#EXTM3U" || line == "#EXT-X-ENDLIST") continue;
        if (after(line, "#EXT-X-VERSION:", rest)) {
            view.version = rest;
        } else if (after(line, "#EXT-X-TARGETDURATION:", rest)) {
            view.target = rest;
        } else if (after(line, "#EXT-X-MEDIA-SEQUENCE:", rest)) {
            view.sequence = rest;
        } else if (after(line, "#EXT-X-KEY:", rest)) {
            const auto attributes = attributesOf(rest);
            if (attributes.count("METHOD") && attributes.at("METHOD") == "NONE") {
                // NONE ends the keys of all formats at once, not just the identity one. The next
                // segment then has an empty key text, as if no key had ever been given.
                keys.clear();
            } else {
                // A key without KEYFORMAT is an identity key, so it and one that says so share a
                // slot and replace each other. The quotes are part of the name because
                // attributesOf keeps them.
                keys[attributes.count("KEYFORMAT") ? attributes.at("KEYFORMAT") : "\"identity\""] =
                    sortedAttributes(rest);
            }
        } else if (after(line, "#EXT-X-MAP:", rest)) {
            map = sortedAttributes(rest);
            mapKeys = keysText();
        } else if (after(line, "#EXT-X-BYTERANGE:", rest)) {
            // Held until the URI line, since the range may stand before or after EXTINF and its
            // missing offset can be worked out only when the URI is known.
            pendingRange = rest;
        } else if (line == "#EXT-X-DISCONTINUITY") {
            next.discontinuity = true;
        } else if (line == "#EXT-X-GAP") {
            next.gap = true;
        } else if (line.rfind("#EXT-X-DEFINE:", 0) == 0 || line.rfind("#EXT-X-PLAYLIST-TYPE:", 0) == 0 ||
                   line.rfind("#EXT-X-DISCONTINUITY-SEQUENCE:", 0) == 0 || line == "#EXT-X-INDEPENDENT-SEGMENTS") {
            // These describe the whole playlist, so they are not tied to a segment even when they
            // stand among one's tags. They are listed in the order met, and a rebuild has to keep
            // that order.
            view.playlistTags.push_back(line);
        } else if (after(line, "#EXTINF:", rest)) {
            // Only the first comma separates: from 4,a, b the duration is 4 and the title is a, b.
            // Without a comma, find returns npos and substr takes the whole rest as the duration.
            const auto comma = rest.find(',');
            next.duration = rest.substr(0, comma);
            next.title = comma == std::string::npos ? "" : rest.substr(comma + 1);
        } else if (line.rfind("#EXT", 0) == 0) {
            // Must come after the branches for known tags, which also begin with #EXT. Plain
            // comments match neither this nor the URI branch and are dropped, as the rebuild drops
            // them.
            next.others.push_back(line);
        } else if (line[0] != '#') {
            next.uri = line;
            next.keys = keysText();
            next.map = map;
            next.mapKeys = mapKeys;
            if (!pendingRange.empty()) {
                const auto at = pendingRange.find('@');
                const unsigned long long length = std::stoull(pendingRange.substr(0, at));
                // A range without an offset starts where the one before it ended, provided the
                // previous segment had a range of the same URI. After 1000@720, rangeEnd is 1720,
                // so a bare 1200 becomes 1200@1720 and equals a rebuild that writes the offset
                // out. With nothing to continue, ~0ull stands in as a marker.
                const unsigned long long offset = at != std::string::npos
                                                      ? std::stoull(pendingRange.substr(at + 1))
                                                      : (rangeFollows && rangeUri == line ? rangeEnd : ~0ull);
                next.range = std::to_string(length) + "@" + std::to_string(offset);
                rangeFollows = true;
                rangeUri = line;
                rangeEnd = offset + length;
            } else {
                // A segment without a range breaks the chain, so a bare range after it has nothing
                // to continue from, even for the same URI.
                rangeFollows = false;
            }
            view.segments.push_back(next);
            next = SegmentView();
            pendingRange.clear();
        }
    }
    return view;
}

// The least EXT-X-VERSION that a media playlist's text needs (RFC 8216 section 7, and its successor
// for variables).
int versionNeededBy(const std::string& text) {
    // Starts at 1, the version of a text without a version line, and is only ever raised, so the
    // order of the lines does not matter.
    int needed = 1;
    // Looked up in the whole text beforehand, because it lowers what EXT-X-MAP needs from 6 to 5
    // wherever it stands.
    const bool iFrames = text.find("#EXT-X-I-FRAMES-ONLY") != std::string::npos;
    for (const auto& line : splitString(text, '\n')) {
        if (line.rfind("#EXT-X-KEY:", 0) == 0) {
            const auto attributes = attributesOf(line.substr(11));
            if (attributes.count("IV")) needed = std::max(needed, 2);
            if (attributes.count("KEYFORMAT") || attributes.count("KEYFORMATVERSIONS")) needed = std::max(needed, 5);
        }
        // Only the part between the colon and the comma is searched, so #EXTINF:6.0, needs version
        // 3, while a point in a title, as in #EXTINF:4,v1.2, does not count.
        if (line.rfind("#EXTINF:", 0) == 0 && line.substr(8, line.find(',') - 8).find('.') != std::string::npos) {
            needed = std::max(needed, 3);
        }
        if (line.rfind("#EXT-X-BYTERANGE:", 0) == 0 || line == "#EXT-X-I-FRAMES-ONLY") needed = std::max(needed, 4);
        if (line.rfind("#EXT-X-MAP:", 0) == 0) needed = std::max(needed, iFrames ? 5 : 6);
        if (line.rfind("#EXT-X-DEFINE:", 0) == 0) needed = std::max(needed, 8);
    }
    return needed;
}

// A rebuild from the chunks shows a reader the same segments and playlist, with a target duration and
// a version that its text needs where none was read.
void expectSameMediaPlaylist(const std::string& rebuilt, const std::string& original, const std::string& what) {
    // Both texts go through the same reader, so layout that carries no meaning, such as a key
    // moved ahead of its EXTINF or an offset written out, cancels out and only differences in
    // content remain.
    const PlaylistView was = viewOf(original);
    const PlaylistView is = viewOf(rebuilt);
    ASSERT_EQ(is.segments.size(), was.segments.size()) << what << "\n" << original << "\nrebuilt\n" << rebuilt;
    for (size_t i = 0; i < was.segments.size(); ++i) {
        EXPECT_TRUE(is.segments[i] == was.segments[i]) << what << ", segment " << i << "\n"
                                                       << original << "\nrebuilt\n"
                                                       << rebuilt;
    }
    EXPECT_EQ(is.sequence, was.sequence) << what;
    EXPECT_EQ(is.playlistTags, was.playlistTags) << what;
    if (!was.target.empty()) {
        EXPECT_EQ(is.target, was.target) << what;
    } else {
        long longest = 0;
        // Rounds as the target duration must allow: 10.49999 gives 10, and 4.5 gives 5 since
        // lround takes halves away from zero. A playlist without segments leaves 0.
        for (const auto& segment : was.segments) longest = std::max(longest, std::lround(std::stod(segment.duration)));
        EXPECT_EQ(is.target, std::to_string(longest)) << what << "\n" << rebuilt;
    }
    // Taken from the rebuilt text, because that is what the written version has to cover.
    const int needed = versionNeededBy(rebuilt);
    // A version that was read is kept if it is high enough, even when it is higher than needed.
    // With 7 read and an EXT-X-DEFINE in the text, 8 is needed, so 8 must be written instead.
    if (!was.version.empty() && std::stoi(was.version) >= needed) {
        EXPECT_EQ(is.version, was.version) << what;
    } else {
        // At 1 there must be no version line at all, which the view shows as an empty string.
        EXPECT_EQ(is.version, needed > 1 ? std::to_string(needed) : "") << what << "\n" << rebuilt;
    }
}

// A media playlist as a packager or a service writes one: keys that change between segments and stand
// among a segment's tags, maps, byte ranges with and without offsets, discontinuities, gaps,
// variables, titles, long decimals, values that end in "=", and lines that blanks, tabs, a byte
// order mark or CR LF come with.
Made makeMediaPlaylist(PlaylistMaker& make) {
    make.crlf = make.chance(20);
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    std::vector<std::string> head;
    std::vector<std::string> body;
    const bool variables = make.chance(15);
    if (variables) head.push_back("#EXT-X-DEFINE:NAME=\"base\",VALUE=\"https://cdn.example/v\"");
    if (make.chance(30)) head.push_back("#EXT-X-PLAYLIST-TYPE:VOD");
    if (make.chance(20)) head.push_back("#EXT-X-INDEPENDENT-SEGMENTS");
    if (make.chance(20)) head.push_back("#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(make.below(9)));
    // Stays empty when no sequence is to be written. The largest choice below is 2^64 - 1, which
    // fits only an unsigned 64-bit number.
    std::string sequence;
    if (make.chance(60)) {
        sequence = "#EXT-X-MEDIA-SEQUENCE:" +
                   make.pick<std::string>({"0", "1", std::to_string(make.below(100000)), "18446744073709551615"});
    }

    // Of the four methods drawn, 0 is NONE, 3 is SAMPLE-AES, and 1 and 2 are both AES-128. Two of
    // the URIs hold a comma or = inside their quotes, to catch a reader that splits there.
    auto keyLine = [&](uint32_t index) {
        const uint32_t method = make.below(4);
        if (method == 0) return std::string("#EXT-X-KEY:METHOD=NONE");
        Attributes attributes{{"METHOD", method == 3 ? "SAMPLE-AES" : "AES-128"},
                              {"URI", make.pick<std::string>({"\"k" + std::to_string(index) + ".bin\"",
                                                              "\"https://keys.example/k?id=1,2\"", "\"skd://a=b\""})}};
        // The fixed text has 31 hex digits and index % 10 adds exactly one, which makes the 32 of
        // a 128-bit IV.
        if (make.chance(40))
            attributes.emplace_back("IV", "0x000102030405060708090A0B0C0D0E0" + std::to_string(index % 10));
        if (make.chance(25)) {
            attributes.emplace_back("KEYFORMAT",
                                    make.pick<std::string>({"\"identity\"", "\"com.apple.streamingkeydelivery\"",
                                                            "\"urn:uuid:edef8ba9-79d6-4ace-a3c8-27dcd51d21ed\""}));
        }
        make.shuffle(attributes);
        return "#EXT-X-KEY:" + PlaylistMaker::list(attributes);
    };

    const bool ranges = make.chance(30);
    const bool maps = make.chance(30);
    // Where the next range begins in all.mp4. It moves on by each length whether or not the offset
    // is written, so a written one equals what a missing one would stand for.
    unsigned long long offset = 0;
    std::vector<uint32_t> milliseconds;
    // Zero to six segments. An empty playlist is one of the possible inputs, and i stays a single
    // digit, which the date-time line below relies on for its seconds.
    for (uint32_t i = 0, count = make.below(7); i < count; ++i) {
        std::vector<std::string> before;
        std::vector<std::string> between;
        // between holds the lines that go after EXTINF and before holds those ahead of it, so a
        // key can turn up on either side.
        if (make.chance(i == 0 ? 40 : 20)) (make.chance(30) ? between : before).push_back(keyLine(i));
        if (maps && (i == 0 || make.chance(15))) {
            before.push_back("#EXT-X-MAP:URI=\"init" + std::to_string(i) + ".mp4\"" +
                             (make.chance(50) ? ",BYTERANGE=\"720@0\"" : ""));
        }
        if (i > 0 && make.chance(15)) before.push_back("#EXT-X-DISCONTINUITY");
        if (make.chance(10)) before.push_back("#EXT-X-GAP");
        if (make.chance(15))
            before.push_back("#EXT-X-PROGRAM-DATE-TIME:2026-01-01T00:00:0" + std::to_string(i) + ".000Z");
        if (make.chance(10)) before.push_back("#EXT-X-CUE-OUT:");
        if (make.chance(10)) {
            before.push_back("#EXT-X-DATERANGE:ID=\"ad" + std::to_string(i) +
                             "\",START-DATE=\"2026-01-01T00:00:00Z\",X-CUE=/DAlAAAAAAAAAP/wFAUAAAABf+//"
                             "wpiQkv4ARKogAAEBAQAAQ6sodg==");
        }
        if (ranges) {
            const unsigned long long length = 1000 + make.below(90000);
            // The first range needs its offset, as nothing comes before it. Later ones leave it
            // out in about 60 of 100 cases.
            const bool withOffset = i == 0 || make.chance(40);
            (make.chance(50) ? between : before)
                .push_back("#EXT-X-BYTERANGE:" + std::to_string(length) +
                           (withOffset ? "@" + std::to_string(offset) : ""));
            offset += length;
        }
        // Puts keys, maps and the other tags in any order, so a map may stand before or after a
        // key of the same segment; the mapKeys field tells the two apart.
        make.shuffle(before);
        // From 1 ms to 20 seconds, so the target duration written below, 20 to 24, is not less
        // than a segment.
        milliseconds.push_back(1 + make.below(20000));
        std::string duration = PlaylistMaker::seconds(milliseconds.back());
        // Decimals that would change if they passed through a number and were printed again, such
        // as the trailing zeros of 6.006000000. They have to come back as written.
        if (make.chance(15)) duration = make.pick<std::string>({"9.138255", "10.49999", "5.99467", "6.006000000"});
        const std::string title = make.pick<std::string>({"", "", "", "pid=180", "Intro", "a, b"});
        const std::string uri =
            ranges ? "all.mp4"
                   : (variables ? "{$base}/" : "") +
                         make.pick<std::string>({"seg" + std::to_string(i) + ".ts",
                                                 "https://cdn.example/v/" + std::to_string(i) + ".m4s?t=1"});
        body.insert(body.end(), before.begin(), before.end());
        body.push_back("#EXTINF:" + duration + "," + title);
        body.insert(body.end(), between.begin(), between.end());
        body.push_back(uri);
    }

    const bool target = make.chance(80);
    // The tidy text: one line per tag, no stray blanks, line feeds only. The text to read is
    // derived from it further down, so the two differ only in the roughening.
    std::string canonical = "#EXTM3U\n";
    int version = 0;
    if (make.chance(50)) {
        // From 7 to 9. With variables in use 8 is needed, so a 7 gives the case in which the
        // rebuild has to raise the version.
        version = 7 + static_cast<int>(make.below(3));
        canonical += "#EXT-X-VERSION:" + std::to_string(version) + "\n";
    }
    if (target) canonical += "#EXT-X-TARGETDURATION:" + std::to_string(20 + make.below(5)) + "\n";
    if (!sequence.empty()) canonical += sequence + "\n";
    for (const auto& line : head) canonical += line + "\n";
    for (const auto& line : body) canonical += line + "\n";
    if (make.chance(70)) canonical += "#EXT-X-ENDLIST\n";

    Made made;
    if (make.chance(10)) made.text = "\xEF\xBB\xBF";
    for (const auto& line : splitString(canonical, '\n')) {
        std::string text = line;
        // A duration's comma and title, and the path under it, are no value that a blank could follow.
        if (line.rfind("#EXTINF:", 0) == 0 || line.find('#') != 0) {
            text += make.crlf ? "\r\n" : "\n";
        } else {
            text = make.decorated(line);
        }
        // Blanks go in front of tags only. Ahead of a URI they would become part of it, and the
        // expected text would no longer hold.
        if (line.find('#') == 0 && make.chance(10)) text = make.pick<std::string>({" ", "\t", "  \t"}) + text;
        made.text += text;
    }
    made.rebuilt[Road::Tags] = canonical;
    made.rebuilt[Road::MediaTags] = canonical;
    // The same text as for the two roads above, but the test compares this one through
    // expectSameMediaPlaylist, which allows for moved tags and an added EXT-X-ENDLIST.
    made.rebuilt[Road::Chunks] = canonical;
    return made;
}

// Writes up to three renditions and then one to four variants. The two blocks are kept apart from
// the head, because the expected text for the tracks joins them to a different one.
Made makeMasterPlaylist(PlaylistMaker& make) {
    make.crlf = make.chance(20);
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    std::string renditions;
    std::vector<std::string> groups;
    for (uint32_t i = 0, count = make.below(4); i < count; ++i) {
        const std::string type = make.pick<std::string>({"AUDIO", "SUBTITLES", "VIDEO", "CLOSED-CAPTIONS"});
        const std::string group = "\"g" + std::to_string(i) + "\"";
        Attributes attributes{{"TYPE", type}, {"GROUP-ID", group}, {"NAME", "\"Rendition " + std::to_string(i) + "\""}};
        if (make.chance(50))
            attributes.emplace_back("LANGUAGE", make.pick<std::string>({"\"en\"", "\"de\"", "\"pt-BR\""}));
        const bool isDefault = make.chance(40);
        // DEFAULT=YES is always written, while NO is written only some of the time, so a rebuild
        // that adds an unread DEFAULT=NO would be caught.
        if (isDefault || make.chance(30)) attributes.emplace_back("DEFAULT", isDefault ? "YES" : "NO");
        // RFC 8216: AUTOSELECT, when present, is YES where DEFAULT is YES.
        if (make.chance(50)) attributes.emplace_back("AUTOSELECT", isDefault || make.chance(50) ? "YES" : "NO");
        // Closed captions get a channel and never a URI, subtitles always get a URI, and audio and
        // video get one in about 70 of 100 cases. A rebuild that invents a missing URI therefore
        // shows up.
        if (type == "CLOSED-CAPTIONS") {
            attributes.emplace_back("INSTREAM-ID", make.pick<std::string>({"\"CC1\"", "\"SERVICE3\""}));
        } else if (type == "SUBTITLES" || make.chance(70)) {
            attributes.emplace_back("URI", "\"r" + std::to_string(i) + "/index.m3u8\"");
        }
        if (type == "AUDIO" && make.chance(50)) attributes.emplace_back("CHANNELS", "\"2\"");
        make.shuffle(attributes);
        renditions += "#EXT-X-MEDIA:" + PlaylistMaker::list(attributes) + "\n";
        groups.push_back(group);
    }
    std::string variants;
    for (uint32_t i = 0, count = 1 + make.below(4); i < count; ++i) {
        // 4294967296 is 2^32, so about one variant in ten has a bandwidth that a 32-bit number
        // cannot hold.
        Attributes attributes{{"BANDWIDTH", make.chance(10) ? std::to_string(4294967296ull + make.below(1000))
                                                            : std::to_string(64000 + make.below(8000000))}};
        if (make.chance(30)) attributes.emplace_back("PROGRAM-ID", std::to_string(make.below(3)));
        if (make.chance(60)) {
            attributes.emplace_back(
                "RESOLUTION", std::to_string(160 + make.below(3680)) + "x" + std::to_string(90 + make.below(2070)));
        }
        if (make.chance(60)) attributes.emplace_back("CODECS", "\"avc1.4d401f,mp4a.40.2\"");
        // The test for empty comes first because pick cannot choose from nothing, and there are no
        // groups when no rendition was drawn.
        if (!groups.empty() && make.chance(50)) attributes.emplace_back("AUDIO", make.pick(groups));
        make.shuffle(attributes);
        variants += "#EXT-X-STREAM-INF:" + PlaylistMaker::list(attributes) + "\nv" + std::to_string(i) + ".m3u8\n";
    }

    Made made;
    const std::string head = make.chance(50) ? "#EXTM3U\n#EXT-X-VERSION:4\n" : "#EXTM3U\n";
    const std::string canonical = head + renditions + variants;
    if (make.chance(10)) made.text = "\xEF\xBB\xBF";
    for (const auto& line : splitString(canonical, '\n')) {
        // A path gets its bare line end, since blanks after it would be read as part of it. Only
        // tags are decorated or indented.
        made.text += line.find('#') != 0 ? line + (make.crlf ? "\r\n" : "\n")
                                         : (make.chance(10) ? "\t " : "") + make.decorated(line);
    }
    made.rebuilt[Road::Tags] = canonical;
    made.rebuilt[Road::MasterTags] = canonical;
    // Without the version line that head may carry: that tag gives no track, so a rebuild from the
    // tracks does not write it.
    made.rebuilt[Road::Tracks] = "#EXTM3U\n" + renditions + variants;
    return made;
}

TEST(Rebuild, RandomPlaylistsAreWrittenAsReadAndRebuiltTwiceTheSame) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        // A new maker for each seed keeps the playlists independent of each other. A failure can
        // be repeated from the seed in its message alone, without running those before it.
        PlaylistMaker make(seed);
        const Made made = seed % 2 == 0 ? makeMediaPlaylist(make) : makeMasterPlaylist(make);
        // Even seeds give the tags, media and chunks roads, odd seeds the tags, master and tracks
        // roads, all reading the same text.
        for (const auto& road : made.rebuilt) {
            const std::string what = std::string("seed ") + std::to_string(seed) + ", " + nameOf(road.first);
            const std::string first = rebuild(road.first, made.text);
            if (road.first == Road::Chunks) {
                expectSameMediaPlaylist(first, road.second, what);
            } else {
                expectSameLines(first, road.second, what);
            }
            // Starts from the library's own output, with no roughening left in it, and has to
            // reproduce it line for line. Here attribute order counts too: a writer that reorders
            // may do so once, but not again.
            const std::string second = rebuild(road.first, first);
            const auto firstLines = splitString(first, '\n');
            const auto secondLines = splitString(second, '\n');
            // This ASSERT stands in the test body itself, so a different number of lines ends the
            // whole test and the remaining seeds are not tried.
            ASSERT_EQ(secondLines.size(), firstLines.size()) << what << "\n" << first << "\nthen\n" << second;
            for (size_t i = 0; i < firstLines.size(); ++i) EXPECT_EQ(secondLines[i], firstLines[i]) << what;
        }
    }
}

}  // namespace
