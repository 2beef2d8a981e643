/*
 * Calls playlist, parser and adapter operations with null pointers and checks how each answers.
 * Two tests run tables of named lambdas: the first asks only for a YVException, while the second,
 * for the DASH converters, also compares the exact message and counts its log entries. The third
 * test covers operations in which null has a meaning, such as an empty result, a null return or no
 * effect. Nothing in a table runs until its loop calls it, so one more row is enough to cover a
 * further refusal. The rows do not depend on each other's order.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YVException.h"
#include "core/media/playlist/dash/DashCencContentProtectionElement.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/adapters/DashAdaptationSetAdapter.h"
#include "core/media/playlist/dash/adapters/DashAudioChannelConfigurationAdapter.h"
#include "core/media/playlist/dash/adapters/DashCencContentProtectionAdapter.h"
#include "core/media/playlist/dash/adapters/DashContentProtectionAdapter.h"
#include "core/media/playlist/dash/adapters/DashMpdAdpater.h"
#include "core/media/playlist/dash/adapters/DashPeriodAdapter.h"
#include "core/media/playlist/dash/adapters/DashRepresentationAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentTemplateAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentTimelineAdapter.h"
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

// One subtitle track, as a manifest without any track is refused.
const char* const SmallManifest = R"(<MPD minBufferTime="PT2S" profiles="p"><Period><AdaptationSet contentType="text">
<Representation id="s" bandwidth="1"><BaseURL>s.vtt</BaseURL></Representation></AdaptationSet></Period></MPD>)";

// Makes a tag whose attribute list holds one null entry. This relies on getAttributes giving
// access to the tag's own list, because with a copy the null entry would be lost. Writing such a
// tag is refused, while searching and updating it work, so tests on both sides use this helper.
Tag::Ptr tagWithANullAttribute() {
    auto tag = std::make_shared<ExtStreamInfTag>();
    tag->getAttributes().push_back(nullptr);
    return tag;
}

// Checks the exception type alone, not its text. The arguments beside the null are ordinary ones,
// such as "A=1,B=2", so that null is what there is to refuse.
TEST(NullArguments, AreRefusedWhereTheyHaveNoMeaning) {
    yv::test::LogCapture log;
    // Each row pairs a name with a deferred call. Holding the call in a std::function lets lambdas
    // of different types share one array.
    const struct {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"DashMediaPlaylist::addTrack", [] { dash::DashMediaPlaylist(SmallManifest).addTrack(nullptr); }},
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
             // The braces select the initializer-list constructor, so the vector holds one null
             // tag. An empty vector would give the parser nothing to refuse.
             std::vector<Tag::Ptr> tags{nullptr};
             HLSParser().compose(tags);
         }},
    };
    // The streamed name tells which row failed, since all rows share this one line. EXPECT_THROW
    // is not fatal, so the rows after a failing one still run.
    for (const auto& c : cases) EXPECT_THROW(c.run(), YVException) << c.call;
}

// The reading side gets an element with no attributes and no children, and the writing side a model
// with empty lists and no template, so that a converter refuses null before it looks for anything to
// convert, not only when it finds something.
TEST(NullArguments, AreRefusedByTheDashConvertersWithTheNameOfWhatWasNull) {
    using namespace yv::core::media::playlist::dash;
    // Has to exist before the converters run, as the loop counts the entries that each refusal
    // leaves in it.
    yv::test::LogCapture log;
    // Static storage lets the lambdas with an empty capture list use this element; a plain local
    // would have to be captured.
    static const TiXmlElement bare("E");
    // Gives each write a new target element, so that nothing written by one row can reach another.
    const auto into = [] { return std::make_shared<TiXmlElement>("E"); };
    const std::shared_ptr<TiXmlElement> noXml;
    const char* const noXmlText = "NULL TiXmlElement pointer passed";
    // One argument is null in each row, and the message must name the type of that one. A null
    // model gives a text with the model's class, such as "NULL DashMpdElement pointer passed", and
    // a null XML element gives noXmlText, so a converter that reports the wrong pointer fails
    // here.
    const struct {
        const char* call;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"DashMpdAdapter::convertTypeAttributeToModel",
         [] { DashMpdAdapter().convertTypeAttributeToModel(bare, nullptr); }, "NULL DashMpdElement pointer passed"},
        {"DashMpdAdapter::convertPeriodElementToXml, null model",
         [&] { DashMpdAdapter().convertPeriodElementToXml(into(), nullptr); }, "NULL DashMpdElement pointer passed"},
        {"DashMpdAdapter::convertPeriodElementToXml, null element",
         [&] { DashMpdAdapter().convertPeriodElementToXml(noXml, std::make_shared<DashMpdElement>("p", "PT2S")); },
         noXmlText},
        {"DashPeriodAdapter::convertAdaptationSetElementToModel",
         [] { DashPeriodAdapter().convertAdaptationSetElementToModel(bare, nullptr); },
         "NULL DashPeriodElement pointer passed"},
        {"DashPeriodAdapter::convertAdaptationSetElementToXml, null element",
         [&] { DashPeriodAdapter().convertAdaptationSetElementToXml(noXml, std::make_shared<DashPeriodElement>()); },
         noXmlText},
        {"DashAdaptationSetAdapter::convertLanguageAttributeToModel",
         [] { DashAdaptationSetAdapter().convertLanguageAttributeToModel(bare, nullptr); },
         "NULL DashAdaptationSetElement pointer passed"},
        {"DashAdaptationSetAdapter::convertMinWidthAttributeToXml, null model",
         [&] { DashAdaptationSetAdapter().convertMinWidthAttributeToXml(into(), nullptr); },
         "NULL DashAdaptationSetElement pointer passed"},
        {"DashAdaptationSetAdapter::convertSegmentTemplateElementToXml, null element",
         [&] {
             DashAdaptationSetAdapter().convertSegmentTemplateElementToXml(
                 noXml, std::make_shared<DashAdaptationSetElement>());
         },
         noXmlText},
        {"DashContentProtectionAdapter::convertValueAttributeToModel",
         [] { DashContentProtectionAdapter().convertValueAttributeToModel(bare, nullptr); },
         "NULL DashContentProtectionElement pointer passed"},
        {"DashContentProtectionAdapter::convertSchemeIdUriAttributeToXml, null element",
         [&] {
             DashContentProtectionAdapter().convertSchemeIdUriAttributeToXml(
                 noXml, std::make_shared<DashContentProtectionElement>());
         },
         noXmlText},
        {"DashCencContentProtectionAdapter::convertDefaultKidAttributeToXml, null model",
         [&] { DashCencContentProtectionAdapter().convertDefaultKidAttributeToXml(into(), nullptr); },
         "NULL DashCencContentProtectionElement pointer passed"},
        {"DashCencContentProtectionAdapter::convertDefaultKidAttributeToXml, null element",
         [&] {
             // Together with the row before it, this covers both arguments of one converter, each
             // with its own message.
             DashCencContentProtectionAdapter().convertDefaultKidAttributeToXml(
                 noXml, std::make_shared<DashCencContentProtectionElement>("k"));
         },
         noXmlText},
        {"DashAudioChannelConfigurationAdapter::convertSchemeIdUriAttributeToModel",
         [] { DashAudioChannelConfigurationAdapter().convertSchemeIdUriAttributeToModel(bare, nullptr); },
         "NULL DashAudioChannelConfigurationElement pointer passed"},
        {"DashAudioChannelConfigurationAdapter::convertValueAttributeToXml, null element",
         [&] {
             DashAudioChannelConfigurationAdapter().convertValueAttributeToXml(
                 noXml, std::make_shared<DashAudioChannelConfigurationElement>());
         },
         noXmlText},
        {"DashRepresentationAdapter::convertUnreadAddressingElementToModel",
         [] { DashRepresentationAdapter().convertUnreadAddressingElementToModel(bare, nullptr); },
         "NULL DashRepresentationElement pointer passed"},
        {"DashRepresentationAdapter::setRepresentationBaseUrl",
         [] { DashRepresentationAdapter().setRepresentationBaseUrl(nullptr, "https://cdn.example/en.vtt"); },
         "NULL DashRepresentationElement pointer passed"},
        {"DashRepresentationAdapter::convertIdAttributeToXml, null element",
         [&] {
             // The id "v" and the bandwidth 1 are values that can be written, which leaves the
             // null element as the reason for the refusal.
             DashRepresentationAdapter().convertIdAttributeToXml(noXml,
                                                                 std::make_shared<DashRepresentationElement>("v", 1));
         },
         noXmlText},
        {"DashSegmentTemplateAdapter::convertTimelineElementToModel",
         [] { DashSegmentTemplateAdapter().convertTimelineElementToModel(bare, nullptr); },
         "NULL DashSegmentTemplateElement pointer passed"},
        {"DashSegmentTemplateAdapter::convertTimelineElementToXml, null element",
         [&] {
             DashSegmentTemplateAdapter().convertTimelineElementToXml(noXml,
                                                                      std::make_shared<DashSegmentTemplateElement>());
         },
         noXmlText},
        {"DashSegmentTimelineAdapter::convertSegmentElementToModel",
         [] { DashSegmentTimelineAdapter().convertSegmentElementToModel(bare, nullptr); },
         "NULL DashSegmentTimelineElement pointer passed"},
        {"DashSegmentTimelineAdapter::convertSegmentElementToXml, null element",
         [&] {
             DashSegmentTimelineAdapter().convertSegmentElementToXml(noXml,
                                                                     std::make_shared<DashSegmentTimelineElement>());
         },
         noXmlText},
        {"DashSegmentAdapter::convertStartTimeAttributeToModel",
         [] { DashSegmentAdapter().convertStartTimeAttributeToModel(bare, nullptr); },
         "NULL DashSegmentElement pointer passed"},
        {"DashSegmentAdapter::convertDurationAttributeToXml, null model",
         [&] { DashSegmentAdapter().convertDurationAttributeToXml(into(), nullptr); },
         "NULL DashSegmentElement pointer passed"},
        {"DashSegmentAdapter::convertRepetitionAttributeToXml, null element",
         [&] {
             DashSegmentAdapter().convertRepetitionAttributeToXml(noXml,
                                                                  std::make_shared<DashSegmentElement>(1, -1, 0));
         },
         noXmlText},
    };
    for (const auto& c : cases) {
        // Messages repeat between rows: the first two both expect "NULL DashMpdElement pointer
        // passed". Without clearing, the second row would find two entries and fail the count of
        // one.
        log.clear();
        // EXPECT_THROW alone would not show the message, so the exception is caught by hand. An
        // exception of another type is not caught here and fails the test.
        try {
            c.run();
            // Reached only when the call returned normally, which means that null was accepted.
            ADD_FAILURE() << c.call << " threw nothing";
        } catch (const YVException& refusal) {
            // Compares characters; a plain equality check on two C strings would compare their
            // addresses.
            EXPECT_STREQ(refusal.what(), c.message) << c.call;
            // Asks for one entry and not for at least one, so a refusal that is logged twice on
            // its way up fails too.
            EXPECT_EQ(log.count(c.message), 1u) << c.call;
        }
    }
}

// An exception from any of these calls fails the test, including those that have no check of their
// own.
TEST(NullArguments, KeepTheMeaningTheirOperationGivesThem) {
    auto tag = tagWithANullAttribute();
    // The list holds one null entry and no BANDWIDTH, so the search has to pass over the null and
    // report "not found" as a null pointer.
    EXPECT_EQ(tag->findAttributeByName("BANDWIDTH"), nullptr);
    // There is no BANDWIDTH to update, so the call has to add one although the list holds a null
    // entry. The next search must then find it with the value 1.
    ExtStreamInfTagAdapter().AddOrUpdateAttribute(tag, "BANDWIDTH", "1");
    EXPECT_EQ(tag->findAttributeByName("BANDWIDTH")->getValue(), "1");

    // A null tag composes to no lines here, whereas HLSParser::compose refuses a list that
    // contains one, as the first test shows.
    EXPECT_TRUE(TagAdapter().composeLines(nullptr).empty());
    EXPECT_TRUE(ExtKeyTagAdapter().composeLines(nullptr).empty());
    // There is no result to compare; returning without an exception is the check.
    ExtKeyTagAdapter().fillProperties(nullptr);

    HLSMediaPlaylist master("#EXTM3U\n");
    // No tag means no track, told by a null return. As addTrack refuses null, a caller has to test
    // this result before adding it.
    EXPECT_EQ(master.createTrackFromExtInfStreamTag(nullptr), nullptr);
    EXPECT_EQ(master.createTrackFromExtMediaTag(nullptr), nullptr);

    HLSMediaTrack track("t");
    track.setTrackTag(nullptr);
    EXPECT_EQ(track.getTrackTag(), nullptr);

    dash::DashMediaPlaylist playlist(SmallManifest);
    // Removing null has no effect, so the one subtitle track of the manifest is still there. This
    // differs from addTrack, which throws.
    playlist.removeTrack(nullptr);
    EXPECT_EQ(playlist.getTracks().size(), 1u);
}

}  // namespace
