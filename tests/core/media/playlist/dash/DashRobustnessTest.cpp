/*
 * Feeds damaged manifests and random bytes to the playlist reader and requires that each is either
 * read or refused with one of two exception types. The test body makes the texts, by mutating two
 * data files or by drawing bytes, and hands them to the checking function. That function adapts a
 * text, takes the model out of the playlist, writes it as XML and reads the result again. One
 * generator serves the whole test, so an added or dropped draw changes the texts that follow.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "DashTestSupport.h"
#include "core/YVException.h"
#include "core/media/playlist/MediaPlaylistAdapter.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/DashParser.h"

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::dash;
using yv::core::YVException;

// Pieces that steer a mutation towards the reader's edges.
const char* const Pieces[] = {"<S d='1' r='-1'/>",
                              "<S t='-5' d='-3' r='-1'/>",
                              "<S d='0' r='7'/>",
                              "r='2147483647'",
                              "t='9223372036854775807'",
                              "d='-1'",
                              "duration='-1'",
                              "id=''",
                              "$Time$",
                              "$Number$",
                              "$RepresentationID$",
                              "$Bandwidth$",
                              "$$",
                              "$Number%05d$",
                              "<!--",
                              "-->",
                              "\xe0",
                              "\xf0\x9f",
                              "&#x",
                              "x;",
                              "&#",
                              "<![CDATA[",
                              "]]>",
                              "<SegmentTimeline>",
                              "</SegmentTimeline>",
                              "<BaseURL>",
                              "</BaseURL>",
                              "http://h/",
                              "/abs/",
                              "duration='PT0.000000001S'",
                              "duration='P99999Y'",
                              "timescale='0'",
                              "timescale='-1'",
                              "startNumber='2147483647'",
                              "<Period>",
                              "</Period>",
                              "<AdaptationSet>",
                              "</AdaptationSet>",
                              "<Representation id='x' bandwidth='1'/>",
                              "<SegmentTemplate duration='1' media='$Number$'/>",
                              "\"",
                              "'",
                              "<",
                              ">",
                              "/>",
                              "=",
                              " ",
                              "\0"};

// Makes one to three edits, each of a kind drawn from 0 to 19: 4 in 20 erase, 4 copy a stretch of
// the text, 9 insert a piece, 2 overwrite a byte and 1 truncates. The text is taken by value, so
// the caller's seed stays whole for the next run.
std::string mutate(std::string text, std::mt19937& random) {
    for (unsigned edits = 1 + random() % 3; edits > 0; --edits) {
        // An earlier edit may have emptied the text, and a remainder by zero is undefined.
        const size_t at = text.empty() ? 0 : random() % text.size();
        const unsigned kind = random() % 20;
        if (kind < 4) {
            text.erase(at, random() % 16);
        } else if (kind < 8) {
            // The start may equal the size, where substr gives an empty string; the + 1 also keeps
            // the divisor above zero for an empty text.
            text.insert(at, text.substr(random() % (text.size() + 1), random() % 256));
        } else if (kind < 17) {
            // Between two elements, so that most of these edits keep the text well-formed.
            const size_t gap = text.find('>', at);
            text.insert(gap == std::string::npos ? text.size() : gap + 1, Pieces[random() % std::size(Pieces)]);
        } else if (kind < 19) {
            if (!text.empty()) text[at] = static_cast<char>(random());
        } else {
            text.resize(at);
        }
    }
    return text;
}

// Any text yields a playlist or a refusal; an accepted manifest can be written and read again, as
// its offline copy is.
void expectPlaylistOrRefusal(std::string text) {
    MediaPlaylist::Ptr playlist;
    try {
        playlist = MediaPlaylistAdapter().adapt(text);
    } catch (const YVException&) {
        return;
    } catch (const std::out_of_range&) {
        // Must stand before the std::exception handler, whose type is a base of this one and would
        // report the refusal as a failure.
        return;
    } catch (const std::exception& failure) {
        ADD_FAILURE() << "unexpected " << failure.what() << " for " << text;
        return;
    }
    // The cast checks nothing at run time: it relies on the adapter giving a DashMediaPlaylist for
    // whatever it accepts here.
    auto model = std::static_pointer_cast<DashMediaPlaylist>(playlist)->getModel();
    try {
        // Nothing may be refused any more: std::out_of_range, let through above, is a failure for
        // the copy.
        DashMediaPlaylist copy(DashParser().createXml(model));
    } catch (const std::exception& failure) {
        ADD_FAILURE() << "the copy fails with " << failure.what() << " for " << text;
    }
}

TEST(DashRobustness, AnyTextYieldsAPlaylistOrAnException) {
    const std::string seeds[] = {yv::test::dash::readDataFile("vod.mpd"),
                                 yv::test::dash::readDataFile("vod.expected.mpd")};
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(20261229);
    for (int run = 0; run < 3000; ++run) expectPlaylistOrRefusal(mutate(seeds[run % 2], random));
    for (int run = 0; run < 500; ++run) {
        std::string text(random() % 512, '\0');
        for (char& c : text) c = static_cast<char>(random());
        expectPlaylistOrRefusal(text);
        // The same bytes again behind an opened root element, which random bytes alone would
        // hardly form.
        expectPlaylistOrRefusal("<MPD profiles='p' minBufferTime='x'>" + text);
    }
}

}  // namespace
