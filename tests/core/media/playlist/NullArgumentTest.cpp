#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YVException.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/hls/ExtKeyTagAdapter.h"
#include "core/media/playlist/hls/ExtMediaTagAdapter.h"
#include "core/media/playlist/hls/ExtStreamInfTag.h"
#include "core/media/playlist/hls/ExtStreamInfTagAdapter.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/media/playlist/hls/HLSParser.h"
#include "core/media/playlist/hls/TagAdapter.h"
#include "support/LogCapture.h"

// Every operation of the playlist classes that takes a shared pointer either gives null the meaning
// its class states or refuses it with YVException; none dereferences it.

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::hls;
using yv::core::YVException;

const char* const EmptyManifest = R"(<MPD minBufferTime="PT2S" profiles="p"><Period/></MPD>)";

Tag::Ptr tagWithANullAttribute() {
    auto tag = std::make_shared<ExtStreamInfTag>();
    tag->getAttributes().push_back(nullptr);
    return tag;
}

TEST(NullArguments, AreRefusedWhereTheyHaveNoMeaning) {
    yv::test::LogCapture log;
    const struct {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"DashMediaPlaylist::addTrack", [] { dash::DashMediaPlaylist(EmptyManifest).addTrack(nullptr); }},
        {"HLSMediaPlaylist::addTrack", [] { HLSMediaPlaylist("#EXTM3U\n").addTrack(nullptr); }},
        {"TagAdapter::extractAttriubutes", [] { TagAdapter().extractAttriubutes(nullptr, "A=1,B=2"); }},
        {"ExtKeyTagAdapter::AddOrUpdateAttribute",
         [] { ExtKeyTagAdapter().AddOrUpdateAttribute(nullptr, "URI", "k", true); }},
        {"ExtMediaTagAdapter::AddOrUpdateAttribute",
         [] { ExtMediaTagAdapter().AddOrUpdateAttribute(nullptr, "URI", "m", true); }},
        {"ExtStreamInfTagAdapter::AddOrUpdateAttribute",
         [] { ExtStreamInfTagAdapter().AddOrUpdateAttribute(nullptr, "BANDWIDTH", "1"); }},
        {"a tag with a null attribute, written",
         [] { ExtStreamInfTagAdapter().composeLines(tagWithANullAttribute()); }},
        {"a null tag, written",
         [] {
             std::vector<Tag::Ptr> tags{nullptr};
             HLSParser().compose(tags);
         }},
    };
    for (const auto& c : cases) EXPECT_THROW(c.run(), YVException) << c.call;
}

TEST(NullArguments, KeepTheMeaningTheirOperationGivesThem) {
    auto tag = tagWithANullAttribute();
    EXPECT_EQ(tag->findAttributeByName("BANDWIDTH"), nullptr);
    ExtStreamInfTagAdapter().AddOrUpdateAttribute(tag, "BANDWIDTH", "1");
    EXPECT_EQ(tag->findAttributeByName("BANDWIDTH")->getValue(), "1");

    EXPECT_TRUE(TagAdapter().composeLines(nullptr).empty());
    EXPECT_TRUE(ExtKeyTagAdapter().composeLines(nullptr).empty());
    ExtKeyTagAdapter().fillProperties(nullptr);

    HLSMediaPlaylist master("#EXTM3U\n");
    EXPECT_EQ(master.createTrackFromExtInfStreamTag(nullptr), nullptr);
    EXPECT_EQ(master.createTrackFromExtMediaTag(nullptr), nullptr);

    HLSMediaTrack track("t");
    track.setTrackTag(nullptr);
    EXPECT_EQ(track.getTrackTag(), nullptr);

    dash::DashMediaPlaylist playlist(EmptyManifest);
    playlist.removeTrack(nullptr);
    EXPECT_TRUE(playlist.getTracks().empty());
}

}  // namespace
