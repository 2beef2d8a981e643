/*
 * Runs the DASH adapters in both directions, XML to model and model to XML, and mostly compares
 * the result as compact text. Three helpers carry much of this: one reads a snippet and writes it
 * back, and the other two return the message of a refusal while reading or while writing. An
 * adaptation set covers its representations, template and descriptors, and a template covers its
 * timeline and segments, so the refusal of an inner element shows up in the outer call. Numbers
 * too large for their field do not stop the reading but are noted on the model, which the last
 * test checks.
 */
#include <gtest/gtest.h>

#include "DashTestSupport.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/DashCencContentProtectionElement.h"
#include "core/media/playlist/dash/adapters/DashAdaptationSetAdapter.h"
#include "core/media/playlist/dash/adapters/DashRepresentationAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentAdapter.h"
#include "core/media/playlist/dash/adapters/DashSegmentTemplateAdapter.h"
#include "support/LogCapture.h"

namespace {

using namespace yv::core::media::playlist::dash;
using yv::core::YVException;
using yv::test::dash::parseXml;
using yv::test::dash::printCompact;
using yv::test::dash::thrownMessage;

// Reads the snippet with the adapter and writes the model back.
template <typename Adapter>
std::string rewrite(const std::string& snippet) {
    // The adapter reads the root element by reference and the document owns that element, so the
    // document has to stay alive until reading is done.
    auto document = parseXml(snippet);
    Adapter adapter;
    return printCompact(*adapter.adaptToXmlElement(adapter.adaptToModel(*document->RootElement())));
}

// Returns the message of the YVException thrown while the snippet is read. Parsing happens outside
// the checked call, so the message comes from the adapter and not from the parser.
template <typename Adapter>
std::string readingFailure(const std::string& snippet) {
    auto document = parseXml(snippet);
    return thrownMessage<YVException>([&] { Adapter().adaptToModel(*document->RootElement()); });
}

// Returns the message of the YVException thrown while a model is written. The model is read before
// the checked call, so a snippet that the reader refuses throws out of this helper and cannot pass
// for a writing failure. The snippet must be one the reader takes, such as a Representation with
// an empty id.
template <typename Adapter>
std::string writingFailure(const std::string& snippet) {
    auto document = parseXml(snippet);
    Adapter adapter;
    auto model = adapter.adaptToModel(*document->RootElement());
    return thrownMessage<YVException>([&] { adapter.adaptToXmlElement(model); });
}

// segmentAlignment is written even when absent, and only the exact text "true" gives true, so
// 'TRUE' and '1' become false. An empty lang counts as absent, while a minWidth of 'abc' counts as
// present and reads as 0. The id and frameRate of the set do not come back. Sampling rates are
// split at each space, so two spaces in a row leave an empty piece that reads as 0.
TEST(DashAdaptationSetAdapter, RewritesAttributesInTheWritersOrderAndOnlyWhenPresent) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<AdaptationSet/>", "<AdaptationSet segmentAlignment=\"false\" />"},
        {"<AdaptationSet startWithSAP='1' maxHeight='1080' minHeight='360' maxBandwidth='200' minBandwidth='100' "
         "codecs='avc1' mimeType='video/mp4' segmentAlignment='true' maxWidth='1920' minWidth='640' par='16:9' "
         "lang='en' contentType='video' group='1' id='7' frameRate='25'/>",
         "<AdaptationSet group=\"1\" contentType=\"video\" lang=\"en\" par=\"16:9\" minWidth=\"640\" maxWidth=\"1920\" "
         "segmentAlignment=\"true\" mimeType=\"video/mp4\" codecs=\"avc1\" minBandwidth=\"100\" maxBandwidth=\"200\" "
         "minHeight=\"360\" maxHeight=\"1080\" startWithSAP=\"1\" />"},
        {"<AdaptationSet segmentAlignment='TRUE'/>", "<AdaptationSet segmentAlignment=\"false\" />"},
        {"<AdaptationSet segmentAlignment='1'/>", "<AdaptationSet segmentAlignment=\"false\" />"},
        {"<AdaptationSet lang='' minWidth='abc'/>", "<AdaptationSet minWidth=\"0\" segmentAlignment=\"false\" />"},
        {"<AdaptationSet audioSamplingRate='48000 44100'/>",
         "<AdaptationSet segmentAlignment=\"false\" audioSamplingRate=\"48000 44100\" />"},
        {"<AdaptationSet audioSamplingRate='48000  44100'/>",
         "<AdaptationSet segmentAlignment=\"false\" audioSamplingRate=\"48000 0 44100\" />"},
        {"<AdaptationSet audioSamplingRate=''/>", "<AdaptationSet segmentAlignment=\"false\" />"},
        {"<AdaptationSet audioSamplingRate='1234567'/>",
         "<AdaptationSet segmentAlignment=\"false\" audioSamplingRate=\"1.23457e+06\" />"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewrite<DashAdaptationSetAdapter>(c.in), c.out) << c.in;
}

// Children come back grouped by kind and not in the order of the input. For BaseURL and
// SegmentTemplate the last one wins. Role, cenc:pssh, comments and loose text are dropped, and so
// is x:Representation, because the prefix makes its name a different one.
TEST(DashAdaptationSetAdapter, KeepsDescriptorsBaseUrlTemplateAndRepresentationsAndDropsTheRest) {
    const std::string in =
        "<AdaptationSet>"
        "<Role schemeIdUri='urn:role' value='main'/><BaseURL>first/</BaseURL><BaseURL>kept/</BaseURL>"
        "<ContentProtection schemeIdUri='urn:cenc' value='cenc' cenc:default_KID='1234'><cenc:pssh>x</cenc:pssh>"
        "</ContentProtection>"
        "<ContentProtection schemeIdUri='urn:drm' cenc:default_KID=''/>"
        "<ContentProtection value='v'/>"
        "<!--Representation--><x:Representation id='prefixed' bandwidth='1'/>text"
        "<AudioChannelConfiguration schemeIdUri='urn:ch' value='2'/>"
        "<SegmentTemplate media='first' duration='1'/>"
        "<SegmentTemplate media='second' duration='2'/>"
        "<Representation id='a' bandwidth='10'/><Representation id='b' bandwidth='20'/>"
        "</AdaptationSet>";
    // The template gains timescale 1, the value used when the attribute is absent.
    EXPECT_EQ(rewrite<DashAdaptationSetAdapter>(in),
              "<AdaptationSet segmentAlignment=\"false\">"
              "<AudioChannelConfiguration schemeIdUri=\"urn:ch\" value=\"2\" />"
              "<ContentProtection schemeIdUri=\"urn:cenc\" value=\"cenc\" cenc:default_KID=\"1234\" />"
              "<ContentProtection schemeIdUri=\"urn:drm\" cenc:default_KID=\"\" />"
              "<ContentProtection value=\"v\" />"
              "<BaseURL>kept/</BaseURL>"
              "<SegmentTemplate timescale=\"1\" media=\"second\" duration=\"2\" />"
              "<Representation id=\"a\" bandwidth=\"10\" /><Representation id=\"b\" bandwidth=\"20\" />"
              "</AdaptationSet>");

    // Reads the same input again to look at the model itself, since the written text does not show
    // which class was chosen for each descriptor.
    auto document = parseXml(in);
    auto set = DashAdaptationSetAdapter().adaptToModel(*document->RootElement());
    // Stops the test if the count is wrong, because the next lines index the list.
    ASSERT_EQ(set->getContentProtections().size(), 3u);
    // The presence of cenc:default_KID picks the class, not its content: this entry has it empty
    // and is still of the cenc class, while the next entry lacks it and is not.
    EXPECT_TRUE(std::dynamic_pointer_cast<DashCencContentProtectionElement>(set->getContentProtections()[1]));
    EXPECT_FALSE(std::dynamic_pointer_cast<DashCencContentProtectionElement>(set->getContentProtections()[2]));
}

// The last template wins only if those before it can be read. Each is converted as it is met, so
// the first throws before the second can take its place.
TEST(DashAdaptationSetAdapter, AFailingFirstTemplateFailsTheSetAlthoughASecondFollows) {
    EXPECT_EQ(readingFailure<DashAdaptationSetAdapter>(
                  "<AdaptationSet><SegmentTemplate/><SegmentTemplate duration='2'/></AdaptationSet>"),
              "Both SegmentTimeline and Duration are NOT present, either one is required");
}

// This overload builds the set from an id, a language, a number and a URL, without any XML. The
// number is used twice, here as group 1000 and as bandwidth 1000. Of a full URL only the path is
// kept: scheme, host, query and fragment go, which leaves /subs/en.vtt.
TEST(DashAdaptationSetAdapter, BuildsTheSubtitleSetOfASideloadedFile) {
    auto set = DashAdaptationSetAdapter().adaptToModel("sub-en", "en", 1000, "https://cdn.example/subs/en.vtt?x=1#f");
    EXPECT_EQ(printCompact(*DashAdaptationSetAdapter().adaptToXmlElement(set)),
              "<AdaptationSet group=\"1000\" contentType=\"text\" lang=\"en\" segmentAlignment=\"false\" "
              "mimeType=\"text/vtt\"><Representation id=\"sub-en\" bandwidth=\"1000\">"
              "<BaseURL>/subs/en.vtt</BaseURL></Representation></AdaptationSet>");

    // A URL without scheme and host keeps its path as it is, with no slash put in front, and an
    // empty language leaves out the lang attribute.
    auto relative = DashAdaptationSetAdapter().adaptToModel("s", "", 1, "subs/en.vtt");
    EXPECT_EQ(relative->getRepresentations().at(0)->getBaseUrl(), "subs/en.vtt");
    EXPECT_EQ(printCompact(*DashAdaptationSetAdapter().adaptToXmlElement(relative)).find("lang="), std::string::npos);
    // An empty URL gives no BaseURL element at all, unlike an empty BaseURL read from XML, which
    // is written back.
    auto none = DashAdaptationSetAdapter().adaptToModel("s", "en", 1, "");
    EXPECT_EQ(printCompact(*DashAdaptationSetAdapter().adaptToXmlElement(none)).find("BaseURL"), std::string::npos);
}

TEST(DashAdaptationSetAdapter, RefusesNullElementsWhenWriting) {
    yv::test::LogCapture log;
    EXPECT_EQ(thrownMessage<YVException>([] { DashAdaptationSetAdapter().adaptToXmlElement(nullptr); }),
              "NULL DashAdaptationSetElement pointer passed");
    EXPECT_EQ(log.count("NULL DashAdaptationSetElement pointer passed"), 1u);

    // The set itself is valid from here on; the null sits inside one of its lists, and the message
    // names the class of that entry and not the set.
    auto set = std::make_shared<DashAdaptationSetElement>();
    set->setContentProtections({nullptr});
    EXPECT_EQ(thrownMessage<YVException>([&] { DashAdaptationSetAdapter().adaptToXmlElement(set); }),
              "NULL DashContentProtectionElement pointer passed");
    // Empties the first list again, so that the null audio configuration alone can cause the next
    // refusal.
    set->setContentProtections({});
    set->setAudioChannelConfigurations({nullptr});
    EXPECT_EQ(thrownMessage<YVException>([&] { DashAdaptationSetAdapter().adaptToXmlElement(set); }),
              "NULL DashAudioChannelConfigurationElement passed");
}

// Attributes come back in a fixed order, so a bandwidth given before the id is written after it. A
// bandwidth of 'abc' reads as 0 and is written as 0. A SegmentTemplate inside a Representation and
// a RepresentationIndex inside a SegmentBase do not come back. SegmentBase writes just the
// attributes it was given and keeps range text such as 862-1149 as it stands.
TEST(DashRepresentationAdapter, RewritesItsAttributesAndTheLastBaseUrl) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<Representation bandwidth='5' id='v'/>", "<Representation id=\"v\" bandwidth=\"5\" />"},
        {"<Representation id='v' bandwidth='abc' codecs='avc1' height='720' width='1280' sar='1:1' mimeType='m'/>",
         "<Representation id=\"v\" bandwidth=\"0\" width=\"1280\" height=\"720\" sar=\"1:1\" codecs=\"avc1\" "
         "mimeType=\"m\" />"},
        {"<Representation id='v' bandwidth='1' scanType='progressive'/>",
         "<Representation id=\"v\" bandwidth=\"1\" scanType=\"progressive\" />"},
        {"<Representation id='v' bandwidth='1'><BaseURL>one/</BaseURL><SegmentTemplate duration='1'/>"
         "<BaseURL>two/</BaseURL></Representation>",
         "<Representation id=\"v\" bandwidth=\"1\"><BaseURL>two/</BaseURL></Representation>"},
        // A single file keeps the index and initialization ranges by which a player reads it.
        {"<Representation id='v' bandwidth='1'><BaseURL>v.mp4</BaseURL><SegmentBase indexRangeExact='true' "
         "timescale='90000' indexRange='862-1149' presentationTimeOffset='9'><Initialization range='0-861'/>"
         "<RepresentationIndex sourceURL='i'/></SegmentBase></Representation>",
         "<Representation id=\"v\" bandwidth=\"1\"><BaseURL>v.mp4</BaseURL><SegmentBase timescale=\"90000\" "
         "presentationTimeOffset=\"9\" indexRange=\"862-1149\" indexRangeExact=\"true\">"
         "<Initialization range=\"0-861\" /></SegmentBase></Representation>"},
        {"<Representation id='v' bandwidth='1'><SegmentBase><Initialization/></SegmentBase></Representation>",
         "<Representation id=\"v\" bandwidth=\"1\"><SegmentBase><Initialization /></SegmentBase></Representation>"},
        // An empty BaseURL names its base, so it is kept.
        {"<Representation id='v' bandwidth='1'><BaseURL/></Representation>",
         "<Representation id=\"v\" bandwidth=\"1\"><BaseURL /></Representation>"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewrite<DashRepresentationAdapter>(c.in), c.out) << c.in;
}

// Reading checks that the attribute is there, and writing checks its value. An empty id or a
// bandwidth of -1 can therefore be read but not written, while a bandwidth of 0 passes both.
TEST(DashRepresentationAdapter, RefusesAMissingIdOrBandwidthOnEitherSide) {
    // Both attributes are missing and the message names id, which shows that id is checked first.
    EXPECT_EQ(readingFailure<DashRepresentationAdapter>("<Representation/>"),
              "Missing required attribute: 'id' for element <Representation>");
    EXPECT_EQ(readingFailure<DashRepresentationAdapter>("<Representation id='v'/>"),
              "Missing required attribute: 'bandwidth' for element <Representation>");
    EXPECT_EQ(writingFailure<DashRepresentationAdapter>("<Representation id='' bandwidth='1'/>"),
              "Missing required attribute 'id'  in DashRepresentationElement");
    EXPECT_EQ(writingFailure<DashRepresentationAdapter>("<Representation id='v' bandwidth='-1'/>"),
              "Missing required attribute 'bandwidth'  in DashRepresentationElement");
    EXPECT_EQ(thrownMessage<YVException>([] { DashRepresentationAdapter().adaptToXmlElement(nullptr); }),
              "NULL DashRepresentationElement pointer passed");
}

// A missing timescale becomes 1 and a timescale of -1 is left out, while startNumber and duration
// are written even at 0. An empty duration counts as present and reads as 0. In a timeline r='0'
// is dropped, but t='0' and r='-1' are kept. Only S elements become segments, so the comment and
// the X element between them are skipped. An empty SegmentTimeline is enough to do without a
// duration.
TEST(DashSegmentTemplateAdapter, RewritesTemplateAndTimeline) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<SegmentTemplate duration='4'/>", "<SegmentTemplate timescale=\"1\" duration=\"4\" />"},
        {"<SegmentTemplate timescale='-1' startNumber='0' duration='0' media='m' initialization='i'/>",
         "<SegmentTemplate initialization=\"i\" media=\"m\" startNumber=\"0\" duration=\"0\" />"},
        {"<SegmentTemplate duration=''/>", "<SegmentTemplate timescale=\"1\" duration=\"0\" />"},
        {"<SegmentTemplate timescale='90000'><SegmentTimeline><S r='0' d='2' t='0'/><!--S--><X d='9'/>"
         "<S d='3' r='-1'/></SegmentTimeline></SegmentTemplate>",
         "<SegmentTemplate timescale=\"90000\"><SegmentTimeline><S t=\"0\" d=\"2\" /><S d=\"3\" r=\"-1\" />"
         "</SegmentTimeline></SegmentTemplate>"},
        // A comment or another element in front of the timeline does not hide it.
        {"<SegmentTemplate><!-- ad --><Other/><SegmentTimeline><S d='1'/></SegmentTimeline></SegmentTemplate>",
         "<SegmentTemplate timescale=\"1\"><SegmentTimeline><S d=\"1\" /></SegmentTimeline></SegmentTemplate>"},
        {"<SegmentTemplate><SegmentTimeline/></SegmentTemplate>",
         "<SegmentTemplate timescale=\"1\"><SegmentTimeline /></SegmentTemplate>"},
        // The offset, the number and the duration have 64 bits, and a timescale all 32.
        {"<SegmentTemplate timescale='4294967294' presentationTimeOffset='9223372036854775807' "
         "startNumber='4294967295' duration='3000000000'/>",
         "<SegmentTemplate timescale=\"4294967294\" startNumber=\"4294967295\" duration=\"3000000000\" "
         "presentationTimeOffset=\"9223372036854775807\" />"},
        // Times have 64 bits: ten days at a timescale of 10,000,000.
        {"<SegmentTemplate><SegmentTimeline><S t='8640000000000' d='20000000' r='2'/></SegmentTimeline>"
         "</SegmentTemplate>",
         "<SegmentTemplate timescale=\"1\"><SegmentTimeline><S t=\"8640000000000\" d=\"20000000\" r=\"2\" />"
         "</SegmentTimeline></SegmentTemplate>"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewrite<DashSegmentTemplateAdapter>(c.in), c.out) << c.in;
}

TEST(DashSegmentTemplateAdapter, RefusesATemplateWithoutTimelineOrDurationAndAnSWithoutDuration) {
    // A comment with the text SegmentTimeline does not count as a timeline, and neither does
    // another element.
    EXPECT_EQ(readingFailure<DashSegmentTemplateAdapter>("<SegmentTemplate media='m'><!--SegmentTimeline-->"
                                                         "<Other/></SegmentTemplate>"),
              "Both SegmentTimeline and Duration are NOT present, either one is required");
    // The missing d is found two levels down, and its message reaches the caller of the template
    // adapter unchanged.
    EXPECT_EQ(readingFailure<DashSegmentTemplateAdapter>(
                  "<SegmentTemplate><SegmentTimeline><S t='1'/></SegmentTimeline></SegmentTemplate>"),
              "Missing required attribute: d (duration) for element <S>");
    // A duration of -1 can be read, but the writer treats it as missing.
    EXPECT_EQ(writingFailure<DashSegmentAdapter>("<S d='-1'/>"),
              "Missing required attribute d (duration) for DashSegemnt");
    EXPECT_EQ(thrownMessage<YVException>([] { DashSegmentTemplateAdapter().adaptToXmlElement(nullptr); }),
              "NULL DashSegmentTemplateElement pointer passed");
    // Builds by hand what XML cannot express, a timeline with a null segment. The message names
    // the segment, although the call was made for the template.
    auto segmentTemplate = std::make_shared<DashSegmentTemplateElement>();
    auto timeline = std::make_shared<DashSegmentTimelineElement>();
    std::vector<DashSegmentElement::Ptr> segments{nullptr};
    timeline->setSegments(segments);
    segmentTemplate->setTimeline(timeline);
    EXPECT_EQ(thrownMessage<YVException>([&] { DashSegmentTemplateAdapter().adaptToXmlElement(segmentTemplate); }),
              "NULL DashSegmentElement pointer passed");
}

TEST(DashSegmentAdapter, ReadsTimesWithSixtyFourBits) {
    // The start time is one below the largest signed 64-bit value. The duration is 2 to the power
    // of 32, which would turn into 0 if it were cut to 32 bits.
    auto document = parseXml("<S t='9223372036854775806' d='4294967296' r='-1'/>");
    auto segment = DashSegmentAdapter().adaptToModel(*document->RootElement());
    EXPECT_EQ(segment->getStartTime(), 9223372036854775806LL);
    EXPECT_EQ(segment->getDuration(), 4294967296LL);
    EXPECT_EQ(segment->getRepetitions(), -1);
}

}  // namespace

namespace {

// A number outside the range of its field does not fail the reading; the model keeps the attribute
// and its original text as a note, which is empty when all numbers fit. A timescale is noted from
// 4294967295 on, as 4294967294 is still held, and a startNumber from 9223372036854775808 on. In
// the row with two such numbers the note names startNumber, although duration stands first in the
// snippet.
TEST(DashSegmentTemplateAdapter, NotesANumberThatItsFieldCannotHoldInsteadOfClampingIt) {
    // Each row has a duration, because a template with neither duration nor timeline is refused
    // before there is a model to ask for its note.
    const struct {
        const char* in;
        const char* note;
    } cases[] = {
        {"<SegmentTemplate duration='1' timescale='4294967295'/>", "timescale=\"4294967295\""},
        {"<SegmentTemplate duration='1' timescale='99999999999'/>", "timescale=\"99999999999\""},
        {"<SegmentTemplate duration='1' startNumber='9223372036854775808'/>", "startNumber=\"9223372036854775808\""},
        {"<SegmentTemplate duration='99999999999999999999' startNumber='-9223372036854775809'/>",
         "startNumber=\"-9223372036854775809\""},
        {"<SegmentTemplate duration='1' presentationTimeOffset='18446744073709551616'/>",
         "presentationTimeOffset=\"18446744073709551616\""},
        {"<SegmentTemplate duration='1' timescale='90000' startNumber='3000000000'/>", ""},
    };
    for (const auto& c : cases) {
        auto document = parseXml(c.in);
        const auto model = DashSegmentTemplateAdapter().adaptToModel(*document->RootElement());
        EXPECT_EQ(model->getUnheldNumber(), c.note) << c.in;
    }
    // The same rule for S elements. The noted t and d are one above the largest signed 64-bit
    // value, and the noted r, 2147483648, is one above the largest signed 32-bit value. The last
    // row has t at its limit and a negative r, and both are held.
    const struct {
        const char* in;
        const char* note;
    } entries[] = {
        {"<S t='9223372036854775808' d='1'/>", "t=\"9223372036854775808\""},
        {"<S d='9223372036854775808'/>", "d=\"9223372036854775808\""},
        {"<S d='1' r='2147483648'/>", "r=\"2147483648\""},
        {"<S t='9223372036854775807' d='1' r='-1'/>", ""},
    };
    for (const auto& c : entries) {
        auto document = parseXml(c.in);
        EXPECT_EQ(DashSegmentAdapter().adaptToModel(*document->RootElement())->getUnheldNumber(), c.note) << c.in;
    }
}

}  // namespace
