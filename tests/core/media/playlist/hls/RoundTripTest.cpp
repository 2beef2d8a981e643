#include <gtest/gtest.h>

#include "HlsTestData.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/utils/StringUtils.h"

// The data files are playlists as ffmpeg's HLS muxer writes them: segments in files of their own
// or as byte ranges of a single file, an encrypted one, fMP4 with an init section, and master
// playlists with and without an audio rendition.

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::hls;
using yv::core::utils::splitString;
using yv::core::utils::stringToType;
using yv::test::hls::readDataFile;

bool isSegmentLine(const std::string& line) {
    return line.rfind("#EXTINF:", 0) == 0;
}

TEST(RoundTrip, MediaPlaylistsAreWrittenBackLineForLine) {
    for (const char* name :
         {"media.m3u8", "media_byterange.m3u8", "media_encrypted.m3u8", "media_fmp4_byterange.m3u8"}) {
        const std::string text = readDataFile(name);
        auto track = std::make_shared<HLSMediaTrack>("t");
        track->parseChunks(text);
        const std::string written = track->makeM3u8();

        const auto original = splitString(text, '\n');
        const auto lines = splitString(written, '\n');
        ASSERT_EQ(lines.size(), original.size()) << name << "\n" << written;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (isSegmentLine(original[i])) {
                // Durations are written with six significant digits.
                ASSERT_TRUE(isSegmentLine(lines[i])) << name << ": " << lines[i];
                EXPECT_NEAR(stringToType<float>(lines[i].substr(8)), stringToType<float>(original[i].substr(8)), 1e-5)
                    << name << ": " << lines[i];
            } else {
                EXPECT_EQ(lines[i], original[i]) << name;
            }
        }

        auto again = std::make_shared<HLSMediaTrack>("t");
        again->parseChunks(written);
        EXPECT_EQ(again->makeM3u8(), written) << name;
        ASSERT_EQ(again->getChunks().size(), track->getChunks().size()) << name;
        for (size_t i = 0; i < track->getChunks().size(); ++i) {
            EXPECT_EQ(again->getChunks()[i]->getUrl(), track->getChunks()[i]->getUrl()) << name;
        }
    }
}

TEST(RoundTrip, MediaPlaylistsGiveTheirChunksAndKey) {
    auto track = std::make_shared<HLSMediaTrack>("t");
    track->parseChunks(readDataFile("media_byterange.m3u8"));
    EXPECT_EQ(track->getTargetDuration(), 2);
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

TEST(RoundTrip, MasterPlaylistsNameTheSameMediaWhenWrittenBack) {
    auto playlist = std::make_shared<HLSMediaPlaylist>(readDataFile("master_audio.m3u8"));
    EXPECT_EQ(playlist->makeM3u8(),
              "#EXTM3U\n#EXT-X-VERSION:3\n"
              "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_aud\",NAME=\"audio_2\",DEFAULT=YES,LANGUAGE=\"en\","
              "URI=\"stream_audio.m3u8\",AUTOSELECT=NO\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=400400,RESOLUTION=320x240,CODECS=\"avc1.f4000c,mp4a.40.2\","
              "AUDIO=\"group_aud\",PROGRAM-ID=-1\nstream_hi.m3u8\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=180400,RESOLUTION=160x120,CODECS=\"avc1.f4000a,mp4a.40.2\","
              "AUDIO=\"group_aud\",PROGRAM-ID=-1\nstream_lo.m3u8\n");

    for (const char* name : {"master_audio.m3u8", "master_variants.m3u8"}) {
        auto original = std::make_shared<HLSMediaPlaylist>(readDataFile(name));
        const std::string written = original->makeM3u8();
        auto reread = std::make_shared<HLSMediaPlaylist>(written);
        EXPECT_EQ(reread->makeM3u8(), written) << name;
        ASSERT_EQ(reread->getTracks().size(), original->getTracks().size()) << name;
        for (size_t i = 0; i < original->getTracks().size(); ++i) {
            auto& before = original->getTracks()[i];
            auto& after = reread->getTracks()[i];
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
    EXPECT_EQ(variants->getTracks()[1]->getResolution(), std::make_pair(160, 120));
}

TEST(RoundTrip, AnAudioRenditionStaysARenditionWhenTheTagsAreRebuilt) {
    auto playlist = std::make_shared<HLSMediaPlaylist>(readDataFile("master_audio.m3u8"));
    auto extra = std::make_shared<HLSMediaTrack>("extra");
    extra->setType(MediaTrackType::Video);
    extra->setBitrate(1);
    extra->setUrl("extra.m3u8");
    playlist->addTrack(extra);
    auto reread = std::make_shared<HLSMediaPlaylist>(playlist->makeM3u8());
    ASSERT_EQ(reread->getTracks().size(), 4u);
    EXPECT_EQ(reread->getTracks()[0]->getType(), MediaTrackType::Audio);
    EXPECT_EQ(reread->getTracks()[0]->getUrl(), "stream_audio.m3u8");
    EXPECT_EQ(reread->getTracks()[0]->getLanguage(), "en");
    EXPECT_EQ(reread->getTracks()[3]->getUrl(), "extra.m3u8");
}

}  // namespace
