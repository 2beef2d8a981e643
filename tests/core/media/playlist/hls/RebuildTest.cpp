#include <gtest/gtest.h>

#include <algorithm>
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
    return "";
}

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
            if (road == Road::Chunks) track->makeTags();
            return track->makeM3u8();
        }
        case Road::MasterTags:
        case Road::Tracks: {
            auto playlist = std::make_shared<HLSMediaPlaylist>(text);
            if (road == Road::Tracks) playlist->makeTags();
            return playlist->makeM3u8();
        }
    }
    return "";
}

TEST(Rebuild, WritesWhatWasReadOnEveryRoadAndThenChangesNothing) {
    const std::string media = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n";
    const std::string segment = "#EXTINF:4,\na.ts\n";
    const std::string end = "#EXT-X-ENDLIST\n";
    const struct {
        const char* what;
        std::vector<Road> roads;
        std::string text;
        std::string rebuilt;
    } cases[] = {
        {"the media sequence is kept",
         {Road::Chunks},
         media + "#EXT-X-MEDIA-SEQUENCE:5\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n" + segment + end,
         media + "#EXT-X-MEDIA-SEQUENCE:5\n#EXT-X-KEY:URI=\"k.bin\",METHOD=AES-128\n" + segment + end},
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
         media + "#EXT-X-KEY:METHOD=NONE\n" + segment + end},
        {"a blank after a last quoted value",
         {Road::Tags, Road::MediaTags},
         "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\" \n",
         "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n"},
        {"a blank after a last quoted value, rebuilt from the fields",
         {Road::Chunks},
         media + "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\" \n" + segment,
         media + "#EXT-X-KEY:URI=\"k.bin\",METHOD=AES-128\n" + segment + end},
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
            EXPECT_EQ(rebuild(road, first), first) << c.what << ", through the " << nameOf(road);
        }
    }
}

// An attribute list as RFC 8216 (section 4.2) reads it: KEY=VALUE pairs separated by commas, a
// quoted-string running to its closing quote whatever it holds.
std::map<std::string, std::string> attributesOf(const std::string& list) {
    std::map<std::string, std::string> attributes;
    size_t at = 0;
    while (at < list.size()) {
        const size_t equals = list.find('=', at);
        if (equals == std::string::npos) break;
        const std::string key = list.substr(at, equals - at);
        size_t end = equals + 1;
        if (end < list.size() && list[end] == '"') end = list.find('"', end + 1) + 1;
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
    ASSERT_EQ(lines.size(), wanted.size()) << what << "\n" << written << "\nexpected\n" << expected;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted[i]) continue;
        const auto colon = wanted[i].find(':');
        ASSERT_TRUE(colon != std::string::npos && wanted[i].find('=') != std::string::npos)
            << what << ": " << lines[i] << " for " << wanted[i];
        EXPECT_EQ(lines[i].substr(0, colon + 1), wanted[i].substr(0, colon + 1)) << what;
        EXPECT_EQ(attributesOf(lines[i].substr(colon + 1)), attributesOf(wanted[i].substr(colon + 1)))
            << what << ": " << lines[i] << " for " << wanted[i];
    }
}

class PlaylistMaker {
public:
    explicit PlaylistMaker(uint32_t seed) : random(seed) {}

    bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
    uint32_t below(uint32_t limit) { return random() % limit; }

    template <typename T>
    T pick(const std::vector<T>& choices) {
        return choices[below(static_cast<uint32_t>(choices.size()))];
    }

    /// Milliseconds written as a decimal number without trailing zeros, as a segment's duration.
    static std::string seconds(uint32_t milliseconds) {
        std::string text = std::to_string(milliseconds / 1000);
        std::string fraction = std::to_string(1000 + milliseconds % 1000).substr(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        return fraction.empty() ? text : text + "." + fraction;
    }

    /// A line as a careless writer ends it: the value may be followed by blanks or tabs, the line
    /// end by a carriage return.
    std::string decorated(const std::string& line) {
        std::string text = line;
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

    template <typename T>
    void shuffle(std::vector<T>& items) {
        std::shuffle(items.begin(), items.end(), random);
    }

    bool crlf = false;

private:
    std::mt19937 random;
};

struct Made {
    std::string text;
    std::map<Road, std::string> rebuilt;
};

Made makeMediaPlaylist(PlaylistMaker& make) {
    make.crlf = make.chance(20);
    const std::string target = "#EXT-X-TARGETDURATION:" + std::to_string(1 + make.below(20));
    std::string sequence;
    if (make.chance(60)) {
        sequence = "#EXT-X-MEDIA-SEQUENCE:" +
                   make.pick<std::string>({"0", "1", std::to_string(make.below(100000)), "18446744073709551615"});
    }
    std::string key;
    std::string keyAsRebuilt;
    const uint32_t method = make.below(4);
    if (method == 1) {
        key = keyAsRebuilt = "#EXT-X-KEY:METHOD=NONE";
    } else if (method >= 2) {
        std::vector<std::pair<std::string, std::string>> attributes{
            {"METHOD", method == 2 ? "AES-128" : "SAMPLE-AES"},
            {"URI", make.pick<std::string>({"\"k.bin\"", "\"https://keys.example/k?id=1,2\"", "\"skd://a=b\""})}};
        if (make.chance(40)) attributes.emplace_back("IV", "0x000102030405060708090A0B0C0D0E0F");
        if (make.chance(20)) attributes.emplace_back("KEYFORMAT", "\"identity\"");
        make.shuffle(attributes);
        key = "#EXT-X-KEY:" + PlaylistMaker::list(attributes);
        keyAsRebuilt = key;
    }

    std::string segments;
    for (uint32_t i = 0, count = make.below(6); i < count; ++i) {
        const std::string path = make.pick<std::string>(
            {"seg" + std::to_string(i) + ".ts", "https://cdn.example/v/" + std::to_string(i) + ".m4s?t=1"});
        segments += "#EXTINF:" + PlaylistMaker::seconds(1 + make.below(20000)) + ",\n" + path + "\n";
    }

    Made made;
    const std::string version = make.chance(50) ? "#EXT-X-VERSION:3" : "";
    const bool ended = make.chance(70);
    std::string canonical = "#EXTM3U\n" + (version.empty() ? "" : version + "\n") + target + "\n" +
                            (sequence.empty() ? "" : sequence + "\n") + (key.empty() ? "" : key + "\n") + segments +
                            (ended ? "#EXT-X-ENDLIST\n" : "");
    for (const auto& line : splitString(canonical, '\n')) {
        // A duration's comma and the path under it are no value that a blank could follow.
        made.text += line.rfind("#EXTINF:", 0) == 0 || line.find('#') != 0 ? line + (make.crlf ? "\r\n" : "\n")
                                                                           : make.decorated(line);
    }
    made.rebuilt[Road::Tags] = canonical;
    made.rebuilt[Road::MediaTags] = canonical;
    made.rebuilt[Road::Chunks] = "#EXTM3U\n" + target + "\n" + (sequence.empty() ? "" : sequence + "\n") +
                                 (keyAsRebuilt.empty() ? "" : keyAsRebuilt + "\n") + segments + "#EXT-X-ENDLIST\n";
    return made;
}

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
        if (isDefault || make.chance(30)) attributes.emplace_back("DEFAULT", isDefault ? "YES" : "NO");
        // RFC 8216: AUTOSELECT, when present, is YES where DEFAULT is YES.
        if (make.chance(50)) attributes.emplace_back("AUTOSELECT", isDefault || make.chance(50) ? "YES" : "NO");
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
        Attributes attributes{{"BANDWIDTH", std::to_string(64000 + make.below(8000000))}};
        if (make.chance(30)) attributes.emplace_back("PROGRAM-ID", std::to_string(make.below(3)));
        if (make.chance(60)) {
            attributes.emplace_back(
                "RESOLUTION", std::to_string(160 + make.below(3680)) + "x" + std::to_string(90 + make.below(2070)));
        }
        if (make.chance(60)) attributes.emplace_back("CODECS", "\"avc1.4d401f,mp4a.40.2\"");
        if (!groups.empty() && make.chance(50)) attributes.emplace_back("AUDIO", make.pick(groups));
        make.shuffle(attributes);
        variants += "#EXT-X-STREAM-INF:" + PlaylistMaker::list(attributes) + "\nv" + std::to_string(i) + ".m3u8\n";
    }

    Made made;
    const std::string head = make.chance(50) ? "#EXTM3U\n#EXT-X-VERSION:4\n" : "#EXTM3U\n";
    const std::string canonical = head + renditions + variants;
    for (const auto& line : splitString(canonical, '\n')) {
        made.text += line.find('#') != 0 ? line + (make.crlf ? "\r\n" : "\n") : make.decorated(line);
    }
    made.rebuilt[Road::Tags] = canonical;
    made.rebuilt[Road::MasterTags] = canonical;
    made.rebuilt[Road::Tracks] = "#EXTM3U\n" + renditions + variants;
    return made;
}

TEST(Rebuild, RandomPlaylistsAreWrittenAsReadAndRebuiltTwiceTheSame) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        PlaylistMaker make(seed);
        const Made made = seed % 2 == 0 ? makeMediaPlaylist(make) : makeMasterPlaylist(make);
        for (const auto& road : made.rebuilt) {
            const std::string what = std::string("seed ") + std::to_string(seed) + ", " + nameOf(road.first);
            const std::string first = rebuild(road.first, made.text);
            expectSameLines(first, road.second, what);
            const std::string second = rebuild(road.first, first);
            const auto firstLines = splitString(first, '\n');
            const auto secondLines = splitString(second, '\n');
            ASSERT_EQ(secondLines.size(), firstLines.size()) << what << "\n" << first << "\nthen\n" << second;
            for (size_t i = 0; i < firstLines.size(); ++i) EXPECT_EQ(secondLines[i], firstLines[i]) << what;
        }
    }
}

}  // namespace
