/*
 * Reads a manifest in guarded stages: a size check, conversion to UTF-8, a measurement of its
 * shape against the limits, and only then the TinyXML parse and the adapter that builds the model.
 * The order matters, because each check bounds the work of the stages after it. Writing runs the
 * other way: the adapter gives an element tree, which is wrapped in a document and printed.
 */
#include "core/media/playlist/dash/DashParser.h"

#include <tinyxml.h>

#include "core/YVException.h"
#include "core/media/playlist/dash/DashTextEncoding.h"
#include "core/media/playlist/dash/DashXmlNames.h"
#include "core/media/playlist/dash/DashXmlShape.h"
#include "core/media/playlist/dash/adapters/DashMpdAdpater.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::dash {

namespace {

// A literal, not a std::string: a thread may still be reading a manifest while the process exits.
constexpr char ParsingFailed[] = "Dash Manifest parsing failed : ";

void refuseLongerThanLimit() {
    YV_THROW_LOGGED(nullptr, std::string(ParsingFailed) + "the text is longer than " +
                                 utils::toString<unsigned long long>(DashParser::MaxTextBytes) + " bytes");
}

}  // namespace

DashMpdElement::Ptr DashParser::createMpd(const std::string& text) {
    // The text that the library parses is UTF-8 in full, so no truncated sequence makes it step past
    // the zero byte at its end.
    if (text.size() > MaxTextBytes) refuseLongerThanLimit();
    const std::string terminated = DashTextEncoding::toUtf8(text);
    // Checked again because conversion can lengthen the text: a Latin-1 byte of 0x80 or above
    // becomes two bytes, so 20 MiB of them would grow to 40 MiB.
    if (terminated.size() > MaxTextBytes) refuseLongerThanLimit();
    DashXmlShape::Shape limits;
    limits.depth = MaxNestingDepth;
    limits.attributes = MaxAttributes;
    limits.nodes = MaxNodes;
    limits.attributesInAll = MaxAttributesInAll;
    limits.periods = MaxPeriods;
    limits.adaptationSets = MaxAdaptationSets;
    limits.representations = MaxRepresentations;
    // Measured on the text itself, so that an excessive manifest is refused before the library
    // builds any nodes for it.
    const auto shape = DashXmlShape::measure(terminated.c_str(), limits);
    if (shape.depth > MaxNestingDepth) {
        YV_THROW_LOGGED(nullptr, std::string(ParsingFailed) + "elements are nested more than " +
                                     utils::toString<int>(MaxNestingDepth) + " levels deep");
    }
    if (shape.attributes > MaxAttributes) {
        YV_THROW_LOGGED(nullptr, std::string(ParsingFailed) + "an element has more than " +
                                     utils::toString<int>(MaxAttributes) + " attributes");
    }
    // Totals for the whole manifest, tested in this order; the first one over its limit is
    // reported. A count equal to its limit passes.
    const struct {
        long count;
        long limit;
        const char* what;
    } counts[] = {{shape.nodes, MaxNodes, "nodes"},
                  {shape.attributesInAll, MaxAttributesInAll, "attributes"},
                  {shape.periods, MaxPeriods, "Periods"},
                  {shape.adaptationSets, MaxAdaptationSets, "AdaptationSets"},
                  {shape.representations, MaxRepresentations, "Representations"}};
    for (const auto& count : counts) {
        if (count.count > count.limit) {
            YV_THROW_LOGGED(nullptr, std::string(ParsingFailed) + "the manifest holds more than " +
                                         utils::toString<long>(count.limit) + " " + count.what);
        }
    }
    TiXmlDocument document;
    // The converted text opens with a byte order mark, by which the library takes it as UTF-8
    // whatever encoding its declaration still names.
    document.Parse(terminated.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.ErrorId() != 0) YV_THROW_LOGGED(nullptr, std::string(ParsingFailed) + document.ErrorDesc());
    TiXmlElement* root = document.RootElement();
    // A document of comments alone parses without an error and reaches this check.
    if (!root) YV_THROW_LOGGED(nullptr, std::string(ParsingFailed) + "the document has no root element");
    // Comes before the name check, so that it and the adapter both see normalised names.
    DashXmlNames::normalise(*root);
    if (root->ValueStr() != "MPD") {
        YV_THROW_LOGGED(nullptr, std::string(ParsingFailed) + "the root element is <" + root->ValueStr() +
                                     ">, not an MPD of the DASH namespace");
    }
    return DashMpdAdapter().adaptToModel(*root);
}

std::string DashParser::createXml(DashMpdElement::Ptr mpd) {
    auto root = DashMpdAdapter().adaptToXmlElement(mpd);
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "utf-8", ""));
    // The document stores a clone and does not take over root.
    document.InsertEndChild(*root);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    return printer.Str();
}

}  // namespace yv::core::media::playlist::dash
