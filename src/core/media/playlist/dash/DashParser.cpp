#include "core/media/playlist/dash/DashParser.h"

#include <tinyxml.h>

#include "core/YVException.h"
#include "core/media/playlist/dash/DashTextEncoding.h"
#include "core/media/playlist/dash/DashXmlShape.h"
#include "core/media/playlist/dash/adapters/DashMpdAdpater.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::dash {

namespace {

const std::string ParsingFailed = "Dash Manifest parsing failed : ";

// The XML library stops at the first zero byte. The text it gets is UTF-8 in full, so no truncated
// sequence makes it step past the end; the zero bytes after the text are what the scanner asks for.
std::string terminatedForParsing(const std::string& text) {
    std::string terminated = DashTextEncoding::toUtf8(text);
    terminated.append(4, '\0');
    return terminated;
}

}  // namespace

DashMpdElement::Ptr DashParser::createMpd(const std::string& text) {
    const std::string terminated = terminatedForParsing(text);
    const auto shape = DashXmlShape::measure(terminated.c_str(), MaxNestingDepth, MaxAttributes);
    if (shape.depth > MaxNestingDepth) {
        YV_THROW_LOGGED(nullptr, ParsingFailed + "elements are nested more than " +
                                     utils::toString<int>(MaxNestingDepth) + " levels deep");
    }
    if (shape.attributes > MaxAttributes) {
        YV_THROW_LOGGED(
            nullptr, ParsingFailed + "an element has more than " + utils::toString<int>(MaxAttributes) + " attributes");
    }
    TiXmlDocument document;
    document.Parse(terminated.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.ErrorId() != 0) YV_THROW_LOGGED(nullptr, ParsingFailed + document.ErrorDesc());
    const TiXmlElement* root = document.RootElement();
    if (!root) YV_THROW_LOGGED(nullptr, ParsingFailed + "the document has no root element");
    return DashMpdAdapter().adaptToModel(*root);
}

std::string DashParser::createXml(DashMpdElement::Ptr mpd) {
    auto root = DashMpdAdapter().adaptToXmlElement(mpd);
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "utf-8", ""));
    document.InsertEndChild(*root);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    return printer.Str();
}

}  // namespace yv::core::media::playlist::dash
