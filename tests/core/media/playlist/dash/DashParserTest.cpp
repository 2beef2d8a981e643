/*
 * Feeds manifest texts to DashParser and checks the tree that createMpd builds, the text that
 * createXml writes from it, or the message of the YVException that either throws. The early tests
 * cover layout, namespaces, remote elements and character data; the later ones cover nesting,
 * attribute counts, encodings and size limits. Two helpers carry much of this: one reads and
 * writes a text again, the other returns the refusal of a text. The last test leaves the parser
 * aside and compares DashXmlShape, which measures a text without a tree, with the tree that
 * TinyXML builds from the same text.
 */
#include <gtest/gtest.h>

#include <random>

#include "DashTestSupport.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/DashParser.h"
#include "core/media/playlist/dash/DashXmlShape.h"
#include "support/LogCapture.h"

namespace {

using namespace yv::core::media::playlist::dash;
using yv::core::YVException;
using yv::test::dash::readDataFile;
using yv::test::dash::thrownMessage;

// Reading and writing use separate parser objects, so the copy can depend only on the tree passed
// between them. A refused text makes this throw, which fails the calling test.
std::string rewrite(const std::string& text) {
    return DashParser().createXml(DashParser().createMpd(text));
}

// Gives an empty string when the text is accepted; the limit tests rely on this to show that a
// value exactly at the limit passes.
std::string refusal(const std::string& text) {
    return thrownMessage<YVException>([&] { DashParser().createMpd(text); });
}

TEST(DashParser, WritesAManifestBackInItsOwnLayout) {
    const std::string written = rewrite(readDataFile("vod.mpd"));
    EXPECT_EQ(written, readDataFile("vod.expected.mpd"));
    // The first copy may differ from its source in layout, but a copy of the copy must not. This
    // shows that the written form is stable and that the reader accepts what the writer produces.
    EXPECT_EQ(rewrite(written), written);
}

TEST(DashParser, WritesTheDefaultsOfAManifestWithoutNamespaces) {
    // The input has no xmlns and an empty type, so whatever the copy shows for them comes from the
    // defaults and not from the text.
    EXPECT_EQ(rewrite("<MPD profiles='p' minBufferTime='PT2S' type=''><Period duration='PT1S'/></MPD>"),
              readDataFile("minimal.expected.mpd"));
}

TEST(DashParser, RefusesTextThatIsNoManifest) {
    // The messages come from different stages: the XML library's own errors first, then a document
    // without a root element, then absent attributes of the MPD. <MPD/> lacks both required
    // attributes, and its message shows which of the two is checked first.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "Dash Manifest parsing failed : Error document empty."},
        {"#EXTM3U\n#EXT-X-VERSION:3\n", "Dash Manifest parsing failed : Error document empty."},
        {"<MPD profiles='p' minBufferTime='PT2S'><Period>",
         "Dash Manifest parsing failed : Error reading Element value."},
        {"<?xml version='1.0'?><!-- nothing else -->",
         "Dash Manifest parsing failed : the document has no root element"},
        {"<MPD/>", "Missing required attribute: 'profile' for element <MPD>"},
        {"<MPD minBufferTime='PT2S'/>", "Missing required attribute: 'profile' for element <MPD>"},
        {"<MPD profiles='p'/>", "Missing required attribute: 'minBufferTime' for element <MPD>"},
    };
    // One capture spans the loop, and some messages stand in the table twice. The count therefore
    // has to be at least 1; a test for exactly 1 would fail at the second occurrence.
    yv::test::LogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.text), c.message) << c.text;
        EXPECT_GE(log.count(c.message), 1u) << c.message;
    }
}

TEST(DashParser, WarnsAboutTheChildrenOfTheMpdOtherThanPeriodsAndBaseUrls) {
    yv::test::LogCapture log;
    auto mpd = DashParser().createMpd(
        "<MPD profiles='p' minBufferTime='PT2S'><!--Period--><BaseURL>x/</BaseURL><Period/><Title/></MPD>");
    EXPECT_EQ(mpd->getPeriods().size(), 1u);
    EXPECT_EQ(mpd->getBaseUrl(), "x/");
    // The comment <!--Period--> causes this warning, not the real Period: TinyXML gives a comment
    // node its text as its value, and the warning prints that value as if it were an element name.
    EXPECT_EQ(log.count("Unkown Element 'Period' parsed in <MPD>"), 1u);
    EXPECT_EQ(log.count("Unkown Element 'Title' parsed in <MPD>"), 1u);
    EXPECT_EQ(log.count("Unkown Element 'BaseURL' parsed in <MPD>"), 0u);
}

// An element is known by its namespace and its local name: DASH's (in either letter case) or none.
TEST(DashParser, ReadsElementsByTheirNamespaceWhateverTheirPrefix) {
    // The default namespace is a foreign one here, so the AdaptationSet and the Period without a
    // prefix do not belong to DASH. That leaves one Period with one set, although the text shows
    // two of each.
    const auto prefixed = DashParser().createMpd(
        "<mpd:MPD xmlns:mpd='urn:mpeg:dash:schema:mpd:2011' xmlns='urn:example:other' profiles='p' "
        "minBufferTime='PT2S'><mpd:BaseURL>m/</mpd:BaseURL><mpd:Period><mpd:BaseURL>p/</mpd:BaseURL>"
        "<mpd:AdaptationSet contentType='video'><mpd:Representation id='v' bandwidth='1'/></mpd:AdaptationSet>"
        "<AdaptationSet contentType='audio'/></mpd:Period><Period/></mpd:MPD>");
    EXPECT_EQ(prefixed->getBaseUrl(), "m/");
    ASSERT_EQ(prefixed->getPeriods().size(), 1u);
    EXPECT_EQ(prefixed->getPeriods()[0]->getBaseUrl(), "p/");
    ASSERT_EQ(prefixed->getPeriods()[0]->getAdaptationSets().size(), 1u);
    EXPECT_EQ(prefixed->getPeriods()[0]->getAdaptationSets()[0]->getRepresentations().size(), 1u);
    // The copy is written without prefixes, in the DASH namespace, and reads back the same.
    const auto written = DashParser().createXml(prefixed);
    EXPECT_NE(written.find("xmlns=\"urn:mpeg:dash:schema:mpd:2011\""), std::string::npos) << written;
    EXPECT_EQ(DashParser().createMpd(written)->getPeriods().at(0)->getAdaptationSets().size(), 1u);

    // The upper-case namespace still counts as DASH. Of the three BaseURLs two are foreign, one by
    // its own xmlns and one by its prefix, and they must not overwrite "p/". Of the two sets,
    // x:AdaptationSet is dropped, while the one with xmlns='' has no namespace and is kept.
    const auto foreign = DashParser().createMpd(
        "<MPD xmlns='URN:MPEG:DASH:SCHEMA:MPD:2011' xmlns:x='urn:example:other' profiles='p' minBufferTime='PT2S'>"
        "<Period><BaseURL>p/</BaseURL><BaseURL xmlns='urn:example:other'>other/</BaseURL><x:BaseURL>x/</x:BaseURL>"
        "<x:AdaptationSet/><AdaptationSet xmlns=''/></Period></MPD>");
    ASSERT_EQ(foreign->getPeriods().size(), 1u);
    EXPECT_EQ(foreign->getPeriods()[0]->getBaseUrl(), "p/");
    EXPECT_EQ(foreign->getPeriods()[0]->getAdaptationSets().size(), 1u);

    // The refusal names the root in one of three ways: the bare name without a namespace,
    // {namespace}name for a foreign default namespace, and the name as written when it has a
    // prefix.
    const struct {
        const char* text;
        const char* root;
    } notMpd[] = {
        {"<Manifest profiles='p' minBufferTime='PT2S'><Period/></Manifest>", "Manifest"},
        {"<MPD xmlns='urn:example:other' profiles='p' minBufferTime='PT2S'/>", "{urn:example:other}MPD"},
        {"<x:MPD xmlns:x='urn:example:other' profiles='p' minBufferTime='PT2S'/>", "x:MPD"},
    };
    for (const auto& c : notMpd) {
        EXPECT_EQ(refusal(c.text), std::string("Dash Manifest parsing failed : the root element is <") + c.root +
                                       ">, not an MPD of the DASH namespace");
    }
}

// A remote element is never dropped unseen: the reader does not fetch it, so it refuses the manifest,
// but one that resolves to nothing is removed.
TEST(DashParser, RefusesRemoteElementsAndRemovesThoseThatResolveToNothing) {
    const std::string open =
        "<MPD xmlns='urn:mpeg:dash:schema:mpd:2011' xmlns:xlink='http://www.w3.org/1999/xlink' profiles='p' "
        "minBufferTime='PT2S'>";
    // The second set is refused although it has a Representation of its own. The third case binds
    // another prefix to the xlink namespace, after its first use in the same tag, so the attribute
    // has to be found by namespace and not by the letters "xlink:".
    const struct {
        std::string inside;
        std::string element;
        std::string href;
    } remote[] = {
        {"<Period xlink:href='http://ads.example/p.xml' xlink:actuate='onLoad'/>", "Period",
         "http://ads.example/p.xml"},
        {"<Period><AdaptationSet xlink:href='audio.xml'><Representation id='a' bandwidth='1'/></AdaptationSet>"
         "</Period>",
         "AdaptationSet", "audio.xml"},
        {"<Period><AdaptationSet><SegmentList l:href='list.xml' xmlns:l='http://www.w3.org/1999/xlink'/>"
         "</AdaptationSet></Period>",
         "SegmentList", "list.xml"},
    };
    for (const auto& c : remote) {
        EXPECT_EQ(refusal(open + c.inside + "</MPD>"), "Dash Manifest parsing failed : the element <" + c.element +
                                                           "> has xlink:href=\"" + c.href +
                                                           "\", content of another document, which the reader does "
                                                           "not fetch");
    }
    // Two Periods go in and one comes out: the 30-second "ad" Period disappears entirely, and in
    // "main" the first set does. Neither may remain as an empty element.
    const auto mpd = DashParser().createMpd(
        open +
        "<Period id='ad' duration='PT30S' xlink:href='urn:mpeg:dash:resolve-to-zero:2013'/><Period id='main'>"
        "<AdaptationSet xlink:href='urn:mpeg:dash:resolve-to-zero:2013'/><AdaptationSet/></Period></MPD>");
    ASSERT_EQ(mpd->getPeriods().size(), 1u);
    EXPECT_EQ(mpd->getPeriods()[0]->getAdaptationSets().size(), 1u);
}

// Comments and processing instructions are no part of an element's text; CDATA is.
TEST(DashParser, ReadsTheTextOfAnElementAsItsCharacterData) {
    const struct {
        const char* inside;
        const char* text;
    } cases[] = {
        {"<!-- origin -->http://host/cm/", "http://host/cm/"},
        {"http://host/<!-- a -->cm/", "http://host/cm/"},
        {"<?cdn edge?>http://host/cm/", "http://host/cm/"},
        {"<![CDATA[http://host/a&b/]]>", "http://host/a&b/"},
        {"<!-- nothing -->", ""},
    };
    for (const auto& c : cases) {
        const auto mpd =
            DashParser().createMpd(std::string("<MPD profiles='p' minBufferTime='PT2S'><Period><BaseURL>") + c.inside +
                                   "</BaseURL></Period></MPD>");
        EXPECT_EQ(mpd->getPeriods().at(0)->getBaseUrl(), c.text) << c.inside;
    }
}

TEST(DashParser, StopsReadingAtTheFirstZeroByte) {
    // The zero is added as a char because a string literal would end at it when converted to
    // std::string. The unclosed tag behind it would be refused if it were read.
    const std::string text = std::string("<MPD profiles='p' minBufferTime='PT2S'/>") + '\0' + "<unclosed>";
    EXPECT_NO_THROW(DashParser().createMpd(text));
    // A text cut inside a UTF-8 sequence is refused like any other broken text.
    EXPECT_EQ(refusal("\xef\xbb\xbf<MPD profiles='p' minBufferTime='PT2S'><Period duration='\xf0")
                  .rfind("Dash Manifest parsing failed : ", 0),
              0u);
}

TEST(DashParser, RefusesTheWriteOfATreeThatLacksRequiredValues) {
    // A null tree is refused with a message of its own, before any attribute is looked at.
    EXPECT_EQ(thrownMessage<YVException>([] { DashParser().createXml(nullptr); }), "NULL mpd pointer passed");
    // Here the reader accepts what the writer refuses: profiles is present but empty, which
    // satisfies createMpd and fails only in createXml.
    EXPECT_EQ(thrownMessage<YVException>(
                  [] { DashParser().createXml(DashParser().createMpd("<MPD profiles='' minBufferTime='x'/>")); }),
              "Missing required attribute 'profiles' for DashMpdElement");
    auto mpd = std::make_shared<DashMpdElement>("p", "");
    EXPECT_EQ(thrownMessage<YVException>([&] { DashParser().createXml(mpd); }),
              "Missing required attribute 'minBufferTime' for DashMpdElement");
    mpd = std::make_shared<DashMpdElement>("p", "x");
    // The setter takes a null entry without complaint; the refusal comes when the writer reaches
    // it.
    mpd->setPeriods({nullptr});
    EXPECT_EQ(thrownMessage<YVException>([&] { DashParser().createXml(mpd); }), "NULL DashPeriodElement passed");
}

// The MPD is the first level, so both loops start at 1: a depth of 256 puts 255 opening pieces
// inside it. An empty close leaves the inner elements open.
std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string text = "<MPD profiles='p' minBufferTime='PT2S'>";
    for (int i = 1; i < depth; ++i) text += open;
    for (int i = 1; i < depth; ++i) text += close;
    return text + "</MPD>";
}

TEST(DashParser, RefusesNestingDeeperThanTwoHundredFiftySixLevels) {
    // Every piece opens one level net, but most hold characters that look like markup and are not:
    // a > or </a> in a quoted value, a tag in a comment, a </a> inside a character reference or
    // CDATA. If such a </a> counted as an end tag, the depth would not grow and the 257-level text
    // would escape the limit. The last piece opens, closes and opens again, with "/>" as plain
    // text between.
    const struct {
        const char* open;
        const char* close;
    } shapes[] = {
        {"<a>", "</a>"},
        {"<a x='>'><!-- <b> -->", "</a>"},
        {"<a x=\"</a>\">&#x</a>x;", "</a>"},
        {"<a><![CDATA[</a>]]>", "</a>"},
        {"<a\n>text/></a  \n><a>", "</a>"},
    };
    const std::string tooDeep = "Dash Manifest parsing failed : elements are nested more than 256 levels deep";
    for (const auto& shape : shapes) {
        EXPECT_EQ(refusal(nested(256, shape.open, shape.close)), "") << shape.open;
        EXPECT_EQ(refusal(nested(257, shape.open, shape.close)), tooDeep) << shape.open;
    }
    // Nothing is closed here, yet the message is the one about depth, so the depth is judged
    // before the missing end tags are noticed.
    EXPECT_EQ(refusal(nested(2000000, "<a>", "")), tooDeep);
}

TEST(DashParser, RefusesAnElementWithMoreThanTwoHundredFiftySixAttributes) {
    // The count includes the closing duration attribute, so the loop adds one fewer: 256 means a1
    // to a255 plus duration. The names differ because the XML library refuses a repeated one,
    // which would hide the limit.
    auto withAttributes = [](int count) {
        std::string text = "<MPD profiles='p' minBufferTime='PT2S'><Period";
        for (int i = 1; i < count; ++i) text += " a" + std::to_string(i) + "='1'";
        return text + " duration='PT1S'/></MPD>";
    };
    EXPECT_EQ(refusal(withAttributes(256)), "");
    EXPECT_EQ(refusal(withAttributes(257)), "Dash Manifest parsing failed : an element has more than 256 attributes");
    EXPECT_EQ(refusal(withAttributes(1000000)),
              "Dash Manifest parsing failed : an element has more than 256 attributes");
}

// The language of the first AdaptationSet of a manifest whose every other byte is ASCII.
std::string languageOf(const std::string& text) {
    return DashParser().createMpd(text)->getPeriods().at(0)->getAdaptationSets().at(0)->getLanguage();
}

// The declaration must come first in the text with nothing before it, or it would not count as an
// XML declaration. A byte order mark can be passed as part of it.
std::string withLanguage(const std::string& declaration, const std::string& language) {
    return declaration + "<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet lang='" + language +
           "'/></Period></MPD>";
}

// Puts the matching byte order mark first and then a zero byte before or after each character: "<"
// (3C) becomes 00 3C in big-endian and 3C 00 in little-endian order. The braces build a string
// from two chars, so the zero byte is kept. This works for ASCII input only.
std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string text = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (char c : ascii) text += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return text;
}

TEST(DashParser, ReadsEveryEncodingIntoUtf8AndItsCopyReadsBackTheSame) {
    const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>";
    // Numeric references mean Unicode code points whatever the encoding: &#8482; is U+2122 and
    // becomes E2 84 A2 even in a Latin-1 text. In windows-1252 the single byte 99 is the same
    // character. The last UTF-16 case has its byte order mark cut off, so the encoding has to be
    // recognised from the zero bytes between the characters.
    const struct {
        std::string text;
        const char* language;
    } cases[] = {
        {withLanguage(latin1, "caf\xe9 &#233;&#8482;"), "caf\xc3\xa9 \xc3\xa9\xe2\x84\xa2"},
        {withLanguage("\xef\xbb\xbf<?xml version='1.0' encoding='UTF-8'?>", "caf\xc3\xa9 &#233;&#8482;"),
         "caf\xc3\xa9 \xc3\xa9\xe2\x84\xa2"},
        {withLanguage("", "caf\xc3\xa9 &#233;&#8482;"), "caf\xc3\xa9 \xc3\xa9\xe2\x84\xa2"},
        {withLanguage("<?xml version='1.0' encoding=\"windows-1252\"?>", "\x99\xe9"), "\xe2\x84\xa2\xc3\xa9"},
        // A byte that is no part of a UTF-8 character is replaced, so the copy stays UTF-8.
        {withLanguage("<?xml version='1.0' encoding='utf-8'?>", "caf\xe9"), "caf\xef\xbf\xbd"},
        {withLanguage("<?xml version='1.0' encoding='ISO-8859-2'?>", "plain &#233;"), "plain \xc3\xa9"},
        {utf16(withLanguage("<?xml version='1.0' encoding='UTF-16'?>", "&#8482;"), false), "\xe2\x84\xa2"},
        {utf16(withLanguage("", "&#8482;"), true), "\xe2\x84\xa2"},
        {utf16(withLanguage("<?xml version='1.0'?>", "x"), false).substr(2), "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(languageOf(c.text), c.language) << c.text;
        // The source may be in another encoding, so only its meaning is compared with the copy.
        // From the first copy on, the text itself must stay the same.
        const std::string written = rewrite(c.text);
        EXPECT_EQ(languageOf(written), c.language) << written;
        EXPECT_EQ(rewrite(written), written);
    }
    // The same declaration is accepted in the table, where the text is pure ASCII. It is the byte
    // B5, outside ASCII, that makes the encoding matter. The message gives the name in lower case.
    EXPECT_EQ(refusal(withLanguage("<?xml version='1.0' encoding='ISO-8859-2'?>", "\xb5")),
              "Dash Manifest parsing failed : the text's encoding 'iso-8859-2' is not read");
}

// The length is reserved up front because some of these texts run to many megabytes and would
// otherwise be copied again and again as they grow.
std::string repeated(const std::string& piece, long count) {
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) text += piece;
    return text;
}

// Adds one node and two attributes around the body, which the limit cases count on: MaxNodes
// children plus the MPD itself are already one node too many.
std::string mpdHolding(const std::string& body) {
    return "<MPD profiles='p' minBufferTime='PT2S'>" + body + "</MPD>";
}

TEST(DashParser, RefusesAManifestThatHoldsMoreThanItsLimitsBeforeBuildingIt) {
    // Each of these Periods holds four elements. Counted from the front, the 10001st Period is
    // reached after some 40000 nodes and 10000 sets, so the Period limit is passed before the
    // others.
    const std::string onePeriod =
        "<Period><AdaptationSet><SegmentTemplate media='$RepresentationID$$Number$' duration='1'/>"
        "<Representation id='v' bandwidth='1'/></AdaptationSet></Period>";
    // Stands four times in each of 10000 Periods at the end of the test, which gives exactly 40000
    // sets and 40000 Representations. That text meets three limits at once without passing one,
    // and its 90001 elements stay below the node limit.
    const std::string set = "<AdaptationSet><Representation id='v' bandwidth='1'/></AdaptationSet>";
    // The constants set how far each text goes over. With 600000 attributes allowed, 200000
    // elements of three reach the limit and the two of the MPD pass it, while the nodes stay below
    // 300000. The Latin-1 text is only about half the byte limit long, but each E9 becomes two
    // bytes: 2 * (16777216 + 1) = 33554434, just over 33554432.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        // Read as it was, this one took over 600 MB before its playlist existed.
        {mpdHolding(repeated(onePeriod, 200000)), "the manifest holds more than 10000 Periods"},
        {mpdHolding(repeated("<Period/>", DashParser::MaxPeriods + 1)), "the manifest holds more than 10000 Periods"},
        {mpdHolding("<Period>" + repeated("<AdaptationSet/>", DashParser::MaxAdaptationSets + 1) + "</Period>"),
         "the manifest holds more than 40000 AdaptationSets"},
        {mpdHolding("<Period><AdaptationSet>" +
                    repeated("<Representation id='v' bandwidth='1'/>", DashParser::MaxRepresentations + 1) +
                    "</AdaptationSet></Period>"),
         "the manifest holds more than 40000 Representations"},
        {mpdHolding(repeated("<x/>", DashParser::MaxNodes)), "the manifest holds more than 300000 nodes"},
        {mpdHolding(repeated("<!---->", DashParser::MaxNodes)), "the manifest holds more than 300000 nodes"},
        {mpdHolding(repeated("<x a='' b='' c=''/>", DashParser::MaxAttributesInAll / 3)),
         "the manifest holds more than 600000 attributes"},
        {mpdHolding("<!--" + std::string(DashParser::MaxTextBytes, ' ') + "-->"),
         "the text is longer than 33554432 bytes"},
        // Latin-1 grows when it is brought into UTF-8.
        {"<?xml version='1.0' encoding='latin1'?>" + mpdHolding(std::string(DashParser::MaxTextBytes / 2 + 1, '\xe9')),
         "the text is longer than 33554432 bytes"},
    };
    for (const auto& c : cases) {
        // Only the start of a text is printed on failure, since some are tens of megabytes long.
        EXPECT_EQ(refusal(c.text), "Dash Manifest parsing failed : " + c.message) << c.text.substr(0, 200);
    }
    // At the limits a manifest is read.
    auto mpd = DashParser().createMpd(mpdHolding(repeated("<Period>" + set + set + set + set + "</Period>", 10000)));
    EXPECT_EQ(mpd->getPeriods().size(), 10000u);
}

// The depth of the tree that the XML library builds and the most attributes of one of its
// elements, walked without recursion.
DashXmlShape::Shape treeShape(const TiXmlNode& root) {
    DashXmlShape::Shape shape;
    // The document itself is level 0, so its root element is level 1. The list serves as a stack
    // in place of the call stack.
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        // The pair is copied out before it is popped. A reference to it would be left dangling by
        // pop_back, and push_back inside the loop may move the storage.
        auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            const TiXmlElement* element = child->ToElement();
            // Only elements add a level. Text, comments and declarations take the depth of their
            // parent and so never raise the maximum.
            const int childDepth = depth + (element ? 1 : 0);
            shape.depth = std::max(shape.depth, childDepth);
            int attributes = 0;
            for (auto* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next()) ++attributes;
            shape.attributes = std::max(shape.attributes, attributes);
            pending.push_back({child, childDepth});
        }
    }
    return shape;
}

// The measure has to be an upper bound: if it came out lower than the real tree, a text could pass
// the depth or attribute limit and still be built deeper or wider. The pieces are mostly
// fragments, such as an open quote, half a comment or the first byte of a longer character,
// because these shift where the next tag begins.
TEST(DashXmlShape, NeverMeasuresLessThanTheXmlLibraryBuilds) {
    const char* pieces[] = {"<a>",
                            "</a>",
                            "<b x='1'>",
                            "</b>",
                            "<a/>",
                            "<!--",
                            "-->",
                            "<![CDATA[",
                            "]]>",
                            "<!",
                            ">",
                            "<?xml",
                            "?>",
                            " encoding='utf-8'",
                            " encoding='latin1'",
                            "\"",
                            "'",
                            "&#x",
                            "x;",
                            "&#",
                            "#1;",
                            "&amp;",
                            "&",
                            "\xe0",
                            "\xc3",
                            "\xf0",
                            "\xef\xbb\xbf",
                            " ",
                            "\n",
                            "=",
                            "/",
                            "<a x=",
                            "<_",
                            "<1",
                            "</",
                            "<a\xef\xbb\xbf>",
                            "x",
                            "y=\"",
                            "<b",
                            " y='>'",
                            ";",
                            "</b >",
                            "<?xml version='1.0'?>"};
    // The seed is fixed, so each run produces the same 20000 texts and a failing one can be found
    // again.
    std::mt19937 random(5);
    // Counts the texts on which both depths agree. More than 19800 of 20000 must, or a scanner
    // that simply answered with a large number would satisfy the one-sided checks.
    int equal = 0;
    const int runs = 20000;
    for (int run = 0; run < runs; ++run) {
        std::string text = random() % 3 == 0 ? "\xef\xbb\xbf" : "";
        if (random() % 3 == 0) text += "<?xml version='1.0' encoding='utf-8'?>";
        for (unsigned n = 1 + random() % 40; n > 0; --n) text += pieces[random() % std::size(pieces)];
        // A text may end in F0, the first byte of a four-byte character. With these zeros,
        // stepping over the whole character still lands inside the string.
        text.append(4, '\0');
        TiXmlDocument document;
        // The outcome of the parse is not checked: most texts are broken, and the part of the tree
        // built before the error is what the measure is compared with.
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        DashXmlShape::Shape limits;
        // A text has at most 42 pieces, so none comes near 1000 and the limits do not affect the
        // measure.
        limits.depth = limits.attributes = 1000;
        limits.nodes = limits.attributesInAll = limits.periods = limits.adaptationSets = limits.representations = 1000;
        const auto measured = DashXmlShape::measure(text.c_str(), limits);
        const auto built = treeShape(document);
        ASSERT_GE(measured.depth, built.depth) << text.c_str();
        ASSERT_GE(measured.attributes, built.attributes) << text.c_str();
        equal += measured.depth == built.depth;
    }
    // Only the library's refusal of a repeated attribute name, which the scanner does not track, makes them differ.
    EXPECT_GT(equal, runs * 99 / 100);
}

}  // namespace
