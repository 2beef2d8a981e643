/*
 * Reads playlists, writes them and reads the result again, comparing texts, line counts or fields
 * on the way. Two paths are covered: HLSParser with parse and compose, and the track and playlist
 * classes, whose makeM3u8 gives the text. Some tests demand the exact input back, others only that
 * a second write equals the first, since the first may tidy up a damaged text. Where fields are
 * set by hand on a track, makeTags turns them into tags before the text is written.
 */
#include <gtest/gtest.h>

#include "HlsTestData.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/HLSMediaChunk.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/media/playlist/hls/HLSParser.h"
#include "core/utils/StringUtils.h"

// The data files are playlists as ffmpeg's HLS muxer writes them: segments in files of their own
// or as byte ranges of a single file, an encrypted one, fMP4 with an init section, and master
// playlists with and without an audio rendition; and a master and a media playlist written by hand
// as a streaming service writes them (service_*.m3u8; service_quirks.m3u8 with a byte order mark,
// blanks before tags and CR LF line ends).

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::hls;
using yv::core::utils::splitString;
using yv::test::hls::readDataFile;

/// The pieces of a line's text after its first ":" that stand between commas outside quotes.
std::vector<std::string> attributePieces(const std::string& line) {
    std::vector<std::string> pieces;
    const auto colon = line.find(':');
    // A line without a colon, such as a relative segment path, is one piece as a whole.
    if (colon == std::string::npos) return {line};
    std::string piece;
    bool quoted = false;
    for (char c : line.substr(colon + 1)) {
        // The quote only flips the state and is still added to the piece, so X:A=1,B="c,d" gives
        // A=1 and B="c,d", quotes included.
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // Drops the empty rest after a final comma: #EXTINF:5, gives just the piece 5.
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// The strictest check here: the text written by the track must equal the data file in each line,
// so order, number format and attribute order all count.
TEST(RoundTrip, MediaPlaylistsAreWrittenBackLineForLine) {
    for (const char* name :
         {"media.m3u8", "media_byterange.m3u8", "media_encrypted.m3u8", "media_fmp4_byterange.m3u8"}) {
        const std::string text = readDataFile(name);
        auto track = std::make_shared<HLSMediaTrack>("t");
        track->parseChunks(text);
        const std::string written = track->makeM3u8();

        const auto original = splitString(text, '\n');
        const auto lines = splitString(written, '\n');
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(lines.size(), original.size()) << name << "\n" << written;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], original[i]) << name;

        auto again = std::make_shared<HLSMediaTrack>("t");
        again->parseChunks(written);
        EXPECT_EQ(again->makeM3u8(), written) << name;
        // Equal text alone would not show that chunks were recognised, so their number and URLs
        // are compared as well.
        ASSERT_EQ(again->getChunks().size(), track->getChunks().size()) << name;
        for (size_t i = 0; i < track->getChunks().size(); ++i) {
            EXPECT_EQ(again->getChunks()[i]->getUrl(), track->getChunks()[i]->getUrl()) << name;
        }
    }
}

// Texts a careless writer or a damaged transfer could give. Each is read and written once, which may
// change it; what that wrote must then read back into what is written as the same text.
TEST(RoundTrip, ARewriteOfWhatTheWriterWroteChangesNothing) {
    // firstWrite pins the exact outcome of the first write; nullptr leaves it open, and then only
    // the stability of the second write counts. For example, #EXT-X-KEY:NONE must come out as
    // #EXT-X-KEY: and stay so, while the unclosed quotes may be resolved in whatever way reads
    // back the same.
    const struct {
        const char* what;
        std::string text;
        const char* firstWrite;
    } cases[] = {
        {"lines ending CR CR LF", "#EXTM3U\r\r\n#EXT-X-VERSION:3\r\r\n#EXT-X-ENDLIST\r",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-ENDLIST\n"},
        {"a blank line holding a CR before the chunk path", "#EXTM3U\n#EXTINF:5,\n\r\r\n \r\nseg.ts\n",
         "#EXTM3U\n#EXTINF:5,\nseg.ts\n"},
        {"a quote too many in a codec list",
         "#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"avc1,mp4a\"\",AUDIO=\"g\"\nv.m3u8\n", nullptr},
        {"an unclosed quote", "#EXT-X-STREAM-INF:PROGRAM-ID=\"1,BANDWIDTH=5\nv.m3u8\n", nullptr},
        {"a quote inside a key", "#EXT-X-STREAM-INF:BANDW\"IDTH=5,X=\"1\"\nv.m3u8\n", nullptr},
        {"an unclosed quote in a single value", "#EXT-X-FOO:\"x,,\n", nullptr},
        {"a rendition with text in front of its attributes", "#EXT-X-MEDIA:audio,TYPE=AUDIO,URI=\"a.m3u8\"\n",
         "#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\"\n"},
        {"a key without attributes", "#EXT-X-KEY:NONE\n", "#EXT-X-KEY:\n"},
        {"values that end in =", "#EXT-X-FOO:A=x==,B==\n", "#EXT-X-FOO:A=x==,B==\n"},
        {"a huge duration", "#EXTINF:1234567.5,\nseg.ts\n", "#EXTINF:1234567.5,\nseg.ts\n"},
        {"a tag line whose first character is no #", "xEXT-X-MEDIA:TYPE=AUDIO,NAME=\"#EXT\"\n",
         "#EXT-X-MEDIA:TYPE=AUDIO,NAME=\"#EXT\"\n"},
        {"a tag known only by text in front of its attributes", "ab:#EXTX,C=1\n", "#b:#EXTX,C=1\n"},
    };
    for (const auto& c : cases) {
        HLSParser parser;
        auto tags = parser.parse(c.text);
        const std::string written = parser.compose(tags);
        // Comparing a std::string with a null pointer is undefined, so the check must be skipped
        // for the open cases.
        if (c.firstWrite) {
            EXPECT_EQ(written, c.firstWrite) << c.what;
        }
        auto again = parser.parse(written);
        EXPECT_EQ(parser.compose(again), written) << c.what;

        // The same text goes through a media track too, even where it holds master playlist tags.
        // No exact result is expected on this path, only that writing, reading and writing again
        // changes nothing.
        auto track = std::make_shared<HLSMediaTrack>("t");
        track->parseChunks(c.text);
        const std::string media = track->makeM3u8();
        auto reread = std::make_shared<HLSMediaTrack>("t");
        reread->parseChunks(media);
        EXPECT_EQ(reread->makeM3u8(), media) << c.what;
    }
}

TEST(RoundTrip, TracksWithAwkwardFieldsAreWrittenSoThatARewriteChangesNothing) {
    auto media = std::make_shared<HLSMediaTrack>("t");
    // The values are picked to be hard to write: a path with a carriage return at its end, and
    // durations that default stream formatting with six significant digits would turn into
    // 1.23457e+06 and 1.25e-05.
    std::vector<MediaChunk::Ptr> chunks{std::make_shared<HLSMediaChunk>("a.ts\r", 1234567.5f),
                                        std::make_shared<HLSMediaChunk>("b.ts", 0.0000125f)};
    media->setChunks(chunks);
    media->setEncryptionKeyMethod("AES-128");
    // Holds a quote, a comma and an equals sign, each of which has a meaning in an attribute list.
    media->setEncryptionKeyUri("k\"ey,1=");
    // Must come before makeM3u8, so that the chunks and key set above are in the tags that get
    // written.
    media->makeTags();
    const std::string written = media->makeM3u8();
    // Looks for e+ in the text, the mark of a large number written with an exponent.
    EXPECT_EQ(written.find('e' + std::string("+")), std::string::npos) << written;
    auto reread = std::make_shared<HLSMediaTrack>("t");
    reread->parseChunks(written);
    EXPECT_EQ(reread->makeM3u8(), written);
    ASSERT_EQ(reread->getChunks().size(), 2u);
    // The carriage return is gone after the round trip, as it belongs to a line end and not to a
    // path.
    EXPECT_EQ(reread->getChunks()[0]->getUrl(), "a.ts");
    // Guards the small duration: written with a fixed six decimals it would come back as 0.000012
    // or 0.000013 and fail.
    EXPECT_FLOAT_EQ(reread->getChunks()[1]->getDuration(), 0.0000125f);

    auto master = std::make_shared<HLSMediaPlaylist>("#EXTM3U\n");
    auto audio = std::make_shared<HLSMediaTrack>("a");
    audio->setType(MediaTrackType::Audio);
    // The name needs quoting because of its comma, yet holds quotes itself. An HLS quoted string
    // cannot contain a double quote, so the name is expected back with single quotes and with its
    // comma kept.
    audio->setName("Main \"mix\", stereo");
    audio->setGroupId("g=");
    audio->setUrl("a.m3u8");
    master->addTrack(audio);
    const std::string masterText = master->makeM3u8();
    auto rereadMaster = std::make_shared<HLSMediaPlaylist>(masterText);
    EXPECT_EQ(rereadMaster->makeM3u8(), masterText);
    ASSERT_EQ(rereadMaster->getTracks().size(), 1u);
    EXPECT_EQ(rereadMaster->getTracks()[0]->getName(), "Main 'mix', stereo");

    std::vector<Tag::Ptr> broken{std::make_shared<Tag>()};
    // A line feed inside a tag name would split one tag into two lines, the second read as
    // something else. compose must refuse it by throwing instead of writing it.
    broken[0]->setTagName("EXT-X-FOO:\nEXTM3U");
    EXPECT_THROW(HLSParser().compose(broken), yv::core::YVException);

    // A path that ends in a backslash would take the line after it along when read.
    auto last = std::make_shared<HLSMediaTrack>("t");
    // The text holds a single backslash as its last character and no line feed after it. Written
    // as read, the path stays the last line and the write succeeds. Once makeTags has rebuilt the
    // tags, the same track can no longer be written and makeM3u8 throws.
    last->parseChunks("#EXTM3U\n#EXTINF:4,\nseg\\");
    ASSERT_EQ(last->getChunks().size(), 1u);
    EXPECT_EQ(last->makeM3u8(), "#EXTM3U\n#EXTINF:4,\nseg\\\n");
    last->makeTags();
    EXPECT_THROW(last->makeM3u8(), yv::core::YVException);
}

TEST(RoundTrip, PlaylistsWrittenAsAServiceWritesThemKeepEveryLineAndAttribute) {
    for (const char* name : {"service_media.m3u8", "service_master.m3u8", "service_rotation.m3u8"}) {
        const std::string text = readDataFile(name);
        ASSERT_FALSE(text.empty()) << name;
        // Each playlist is read with its own line ends and again with a carriage return put before
        // each line feed. Both results are compared with the unchanged text, so the line ends of
        // the input must not show in the output.
        for (const bool crlf : {false, true}) {
            std::string input;
            for (char c : text) input += c == '\n' && crlf ? std::string("\r\n") : std::string(1, c);
            HLSParser parser;
            auto tags = parser.parse(input);
            const std::string written = parser.compose(tags);
            auto again = parser.parse(written);
            EXPECT_EQ(parser.compose(again), written) << name;

            const auto original = splitString(text, '\n');
            const auto lines = splitString(written, '\n');
            // No line may be lost, added or joined with its neighbour; only then can lines be
            // matched by index.
            ASSERT_EQ(lines.size(), original.size()) << name << "\n" << written;
            for (size_t i = 0; i < lines.size(); ++i) {
                // Each piece is searched for anywhere in the written line, so attributes may
                // change their order, but a dropped or altered value fails.
                for (const auto& piece : attributePieces(original[i])) {
                    EXPECT_NE(lines[i].find(piece), std::string::npos) << name << ": " << piece << " in " << lines[i];
                }
            }
        }
    }
}

TEST(RoundTrip, MediaPlaylistsGiveTheirChunksAndKey) {
    auto track = std::make_shared<HLSMediaTrack>("t");
    track->parseChunks(readDataFile("media_byterange.m3u8"));
    EXPECT_EQ(track->getTargetDuration(), 2);
    // Three byte ranges of one file must stay three chunks, though their URLs are all the same.
    ASSERT_EQ(track->getChunks().size(), 3u);
    for (auto& chunk : track->getChunks()) {
        EXPECT_EQ(chunk->getUrl(), "byterange.ts");
        EXPECT_FLOAT_EQ(chunk->getDuration(), 2);
    }

    auto encrypted = std::make_shared<HLSMediaTrack>("t");
    encrypted->parseChunks(readDataFile("media_encrypted.m3u8"));
    EXPECT_EQ(encrypted->getEncryptionKeyMethod(), "AES-128");
    EXPECT_EQ(encrypted->getEncryptionKeyUri(), "https://keys.example.com/key.bin");
    EXPECT_EQ(encrypted->getChunks().size(), 2u);
}

// First compares one playlist with its full expected text, then checks for two playlists that the
// tracks read from the rewritten text agree with the original ones field by field.
TEST(RoundTrip, MasterPlaylistsNameTheSameMediaWhenWrittenBack) {
    // Nothing is added that was not read: no PROGRAM-ID=-1, no AUTOSELECT=NO beside DEFAULT=YES.
    auto playlist = std::make_shared<HLSMediaPlaylist>(readDataFile("master_audio.m3u8"));
    EXPECT_EQ(playlist->makeM3u8(),
              "#EXTM3U\n#EXT-X-VERSION:3\n"
              "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_aud\",NAME=\"audio_2\",DEFAULT=YES,LANGUAGE=\"en\","
              "URI=\"stream_audio.m3u8\"\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=400400,RESOLUTION=320x240,CODECS=\"avc1.f4000c,mp4a.40.2\","
              "AUDIO=\"group_aud\"\nstream_hi.m3u8\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=180400,RESOLUTION=160x120,CODECS=\"avc1.f4000a,mp4a.40.2\","
              "AUDIO=\"group_aud\"\nstream_lo.m3u8\n");

    for (const char* name : {"master_audio.m3u8", "master_variants.m3u8"}) {
        auto original = std::make_shared<HLSMediaPlaylist>(readDataFile(name));
        const std::string written = original->makeM3u8();
        auto reread = std::make_shared<HLSMediaPlaylist>(written);
        EXPECT_EQ(reread->makeM3u8(), written) << name;
        // Ends the test before the loop could index past the shorter list.
        ASSERT_EQ(reread->getTracks().size(), original->getTracks().size()) << name;
        for (size_t i = 0; i < original->getTracks().size(); ++i) {
            auto& before = original->getTracks()[i];
            auto& after = reread->getTracks()[i];
            // The id is compared like the other fields, so reading the rewritten text must arrive
            // at the same id for the track at the same position.
            EXPECT_EQ(after->getId(), before->getId()) << name;
            EXPECT_EQ(after->getUrl(), before->getUrl()) << name;
            EXPECT_EQ(after->getType(), before->getType()) << name;
            EXPECT_EQ(after->getBitrate(), before->getBitrate()) << name;
            EXPECT_EQ(after->getResolution(), before->getResolution()) << name;
            EXPECT_EQ(after->getName(), before->getName()) << name;
            EXPECT_EQ(after->getLanguage(), before->getLanguage()) << name;
        }
    }

    auto variants = std::make_shared<HLSMediaPlaylist>(readDataFile("master_variants.m3u8"));
    ASSERT_EQ(variants->getTracks().size(), 2u);
    EXPECT_EQ(variants->getTracks()[0]->getUrl(), "v0.m3u8");
    EXPECT_EQ(variants->getTracks()[1]->getId(), "1-110000");
    // The width comes first in the pair; swapped numbers would fail here.
    EXPECT_EQ(variants->getTracks()[1]->getResolution(), std::make_pair(160, 120));
}

// Adds a track to a playlist that was read from text, then writes and rereads it. The audio
// rendition must not come back as a variant stream, nor lose its URL or language.
TEST(RoundTrip, AnAudioRenditionStaysARenditionWhenTheTagsAreRebuilt) {
    auto playlist = std::make_shared<HLSMediaPlaylist>(readDataFile("master_audio.m3u8"));
    auto extra = std::make_shared<HLSMediaTrack>("extra");
    extra->setType(MediaTrackType::Video);
    extra->setBitrate(1);
    extra->setUrl("extra.m3u8");
    playlist->addTrack(extra);
    auto reread = std::make_shared<HLSMediaPlaylist>(playlist->makeM3u8());
    // One rendition and two variants come from the data file and one track is added, which makes
    // four. The check also protects the fixed indexes 0 and 3 below, where the rendition stays
    // first and the added track comes last.
    ASSERT_EQ(reread->getTracks().size(), 4u);
    EXPECT_EQ(reread->getTracks()[0]->getType(), MediaTrackType::Audio);
    EXPECT_EQ(reread->getTracks()[0]->getUrl(), "stream_audio.m3u8");
    EXPECT_EQ(reread->getTracks()[0]->getLanguage(), "en");
    EXPECT_EQ(reread->getTracks()[3]->getUrl(), "extra.m3u8");
}

}  // namespace
