/*
 * Generates 3000 texts, alternately strung together from playlist fragments and made by damaging
 * real playlists, and runs each through the parser, the tag adapters, a media track and a
 * playlist. What is checked is not a particular output but rules that hold for any input: a
 * rewrite is stable, an adapter never adds lines, and a YVException appears only under named
 * conditions. One Random object supplies all draws, so the text of a round depends on the draws of
 * the rounds before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "HlsTestData.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/ExtInfTagAdapter.h"
#include "core/media/playlist/hls/ExtKeyTagAdapter.h"
#include "core/media/playlist/hls/ExtMediaTagAdapter.h"
#include "core/media/playlist/hls/ExtStreamInfTagAdapter.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/media/playlist/hls/HLSParser.h"
#include "core/utils/StringUtils.h"
#include "support/LogCapture.h"

// Random and mutated texts through every reader and writer. The loop is deterministic, so a
// failure repeats; run under the asan preset it also catches any read past a list or a text.

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::hls;
using yv::test::hls::readDataFile;

// The line feed stands here three times, so it is drawn three times as often as any other piece
// and the texts break into more lines.
const char* const Pieces[] = {
    "#EXTM3U",
    "#EXTINF:",
    "#EXT-X-STREAM-INF:",
    "#EXT-X-MEDIA:",
    "#EXT-X-KEY:",
    "#EXT-X-BYTERANGE:",
    "#YVEXT",
    "#EXT",
    "#",
    ":",
    ",",
    "=",
    "\"",
    "\\",
    "\r",
    "\n",
    "\n",
    "\n",
    "@",
    "x",
    " ",
    "\t",
    "1",
    "-1",
    "9.5",
    "1e40",
    "URI=",
    "METHOD=NONE",
    "BANDWIDTH=",
    "RESOLUTION=",
    "TYPE=AUDIO",
    "TYPE=VIDEO",
    "GROUP-ID=",
    "PROGRAM-ID=",
    "seg.ts",
    "%s%n",
    "\xff\xfe",
};

// Takes the remainder of the raw engine output, which the standard fixes for a given seed, whereas
// the results of std::uniform_int_distribution may differ between libraries. below gives 0 to
// bound - 1, and 0 for a bound of 0, which would otherwise divide by zero.
class Random {
public:
    explicit Random(uint32_t seed) : engine(seed) {}
    size_t below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(engine() % bound); }

private:
    std::mt19937 engine;
};

std::string randomText(Random& random) {
    std::string text;
    const size_t count = random.below(40);
    for (size_t i = 0; i < count; ++i) {
        // The one extra index stands for a NUL byte, which cannot be a table entry because a C
        // string ends at it.
        const size_t pick = random.below(std::size(Pieces) + 1);
        if (pick == std::size(Pieces)) {
            text += std::string(1, '\0');
        } else {
            text += Pieces[pick];
        }
    }
    return text;
}

std::string mutated(std::string text, Random& random) {
    const size_t edits = 1 + random.below(6);
    // An erase or a cut can empty the text; stopping then keeps the position below the size.
    for (size_t i = 0; i < edits && !text.empty(); ++i) {
        const size_t at = random.below(text.size());
        switch (random.below(5)) {
            case 0:
                text[at] = static_cast<char>(random.below(256));
                break;
            case 1:
                text.erase(at, 1 + random.below(12));
                break;
            case 2:
                text.insert(at, Pieces[random.below(std::size(Pieces))]);
                break;
            case 3:
                text.resize(at);
                break;
            default:
                // substr returns a copy, so up to 79 characters are doubled in place without
                // reading from the string being changed.
                text.insert(at, text.substr(at, random.below(80)));
                break;
        }
    }
    return text;
}

template <typename Adapter>
void offerToAdapter(const std::vector<std::string>& all, size_t from, size_t count) {
    // The end is clamped: with 5 lines, from 4 and count 3, the adapter gets one line. The caller
    // must keep from within the list.
    std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(from),
                                   all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + count)));
    Adapter adapter;
    const size_t before = lines.size();
    auto tag = adapter.tryAdapt(lines);
    EXPECT_LE(lines.size(), before);
    if (tag) {
        EXPECT_FALSE(adapter.composeLines(tag).empty());
    }
}

// A text whose last line ends in a backslash can be written only with that line last: a reader joins
// it with whatever a writer puts after it, so writing more after it is refused.
bool endsInABackslash(const std::string& text) {
    const auto last = text.find_last_not_of("\r\n\t ");
    return last != std::string::npos && text[last] == '\\';
}

void exercise(const std::string& text) {
    HLSParser parser;
    auto tags = parser.parse(text);
    const std::string written = parser.compose(tags);
    auto again = parser.parse(written);
    const std::string rewritten = parser.compose(again);
    // The first write may normalise the input, so it is compared with the second write and not
    // with the text.
    EXPECT_EQ(rewritten, written) << "from: " << ::testing::PrintToString(text);

    auto lines = yv::core::utils::splitString(text, '\n');
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t count : {1, 2, 3}) {
            offerToAdapter<ExtInfTagAdapter>(lines, i, count);
            offerToAdapter<ExtStreamInfTagAdapter>(lines, i, count);
            offerToAdapter<ExtMediaTagAdapter>(lines, i, count);
            offerToAdapter<ExtKeyTagAdapter>(lines, i, count);
            offerToAdapter<TagAdapter>(lines, i, count);
        }
    }

    auto track = std::make_shared<HLSMediaTrack>("t");
    try {
        track->parseChunks(text);
    } catch (const yv::core::YVException&) {
        EXPECT_TRUE(tags.empty());
    }
    // Stands outside any try block: writing the tags as read must succeed even after parseChunks
    // threw. Only after makeTags may the write be refused.
    track->makeM3u8();
    track->makeTags();
    try {
        track->makeM3u8();
    } catch (const yv::core::YVException&) {
        EXPECT_TRUE(endsInABackslash(text));
    }

    try {
        auto playlist = std::make_shared<HLSMediaPlaylist>(text);
        playlist->makeM3u8();
        playlist->addTrack(track);
        // Reads the written playlist back; the temporary object is dropped, as only an exception
        // matters here.
        HLSMediaPlaylist(playlist->makeM3u8());
    } catch (const yv::core::YVException&) {
        EXPECT_TRUE(tags.empty() || endsInABackslash(text));
    }
}

TEST(Robustness, NoTextCrashesTheReadersOrWriters) {
    yv::test::LogCapture log;
    const std::string seeds[] = {readDataFile("media_byterange.m3u8"), readDataFile("media_encrypted.m3u8"),
                                 readDataFile("master_audio.m3u8"), readDataFile("media_fmp4_byterange.m3u8")};
    // mutated returns an empty seed unchanged, so a data file that cannot be read would quietly
    // weaken the test.
    for (const auto& seed : seeds) ASSERT_FALSE(seed.empty());

    Random random(20261229);
    for (int round = 0; round < 3000; ++round) {
        const std::string text =
            round % 2 == 0 ? randomText(random) : mutated(seeds[random.below(std::size(seeds))], random);
        SCOPED_TRACE(round);
        exercise(text);
        log.clear();
    }
}

}  // namespace
