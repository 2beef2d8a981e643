#include "core/media/playlist/hls/ExtInfTagAdapter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "core/media/playlist/hls/EntryLines.h"
#include "core/media/playlist/hls/ExtInfTag.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::hls {

namespace {

constexpr int SignificantDigits = 6;
// Enough significant digits for any float to read back as itself.
constexpr int RoundTripDigits = std::numeric_limits<float>::max_digits10;

// The float with that many significant digits, but never in exponent form, which is no HLS number: a
// large duration is written whole, a small one with the decimals its digits need.
std::string inDecimals(float seconds, int digits) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::setprecision(digits) << seconds;
    std::string text = stream.str();
    if (text.find('e') == std::string::npos) return text;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(seconds))));
    std::ostringstream fixedStream;
    fixedStream.imbue(std::locale::classic());
    fixedStream << std::fixed << std::setprecision(std::max(0, digits - 1 - magnitude)) << seconds;
    text = fixedStream.str();
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// The fewest digits, from six on, that read back as the same float: 9.009 stays 9.009, and 10.49999
// is not written as 10.5, which would round above a target duration of 10.
std::string durationText(float seconds) {
    if (!std::isfinite(seconds)) return "0";
    std::string text;
    for (int digits = SignificantDigits; digits <= RoundTripDigits; ++digits) {
        text = inDecimals(seconds, digits);
        if (utils::stringToType<float>(text) == seconds) break;
    }
    return text;
}

// A duration as HLS writes one: digits, and a decimal point with more digits after it if any; a minus
// sign is kept too, as it was read. Any other text is written as the number it reads as.
bool isDecimalNumber(const std::string& text) {
    size_t at = text.empty() || text[0] != '-' ? 0 : 1;
    const size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == digits) return false;
    if (at < text.size() && text[at] == '.') ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    return at == text.size();
}

std::pair<int, int> readByteRange(const std::vector<Tag::Ptr>& tags) {
    for (const auto& tag : tags) {
        if (tag->getTagName() != "EXT-X-BYTERANGE") continue;
        const auto pieces = utils::splitString(tag->getSingleValue(), '@');
        const int length = pieces.empty() ? 0 : utils::stringToType<int>(pieces[0]);
        const int offset = pieces.size() < 2 ? 0 : utils::stringToType<int>(pieces[1]);
        return {length, offset};
    }
    return {0, 0};
}

}  // namespace

ExtInfTagAdapter::ExtInfTagAdapter() = default;

ExtInfTagAdapter::~ExtInfTagAdapter() = default;

Tag::Ptr ExtInfTagAdapter::createTag() {
    return std::make_shared<ExtInfTag>();
}

Tag::Ptr ExtInfTagAdapter::tryAdapt(std::vector<std::string>& lines) {
    if (lines.empty() || !holds(lines.front(), "#EXTINF")) return nullptr;
    const std::string line = lines.front();
    auto tag = std::dynamic_pointer_cast<ExtInfTag>(TagAdapter::tryAdapt(lines));
    if (!tag) return nullptr;

    // The text after the colon is a duration and a title, never an attribute list, even when the title holds "=".
    const size_t valueStart = tag->getTagName().size() + 2;
    std::string value = line.size() >= valueStart ? line.substr(valueStart) : std::string();
    const auto comma = value.find(',');
    tag->setDurationText(utils::withoutBlanksAround(value.substr(0, comma)));
    tag->setTitle(comma == std::string::npos ? std::string() : value.substr(comma + 1));
    if (!value.empty() && value.back() == ',') value.pop_back();
    tag->getAttributes().clear();
    tag->setSingleValue(value);
    tag->setDuration(utils::stringToType<float>(tag->getDurationText()));

    std::vector<Tag::Ptr> between;
    tag->setChunkPath(EntryLines::takeUri(lines, between));
    tag->setByteRange(readByteRange(between));
    tag->setTagsBeforeUri(std::move(between));
    return tag;
}

std::vector<std::string> ExtInfTagAdapter::composeLines(Tag::Ptr tag) {
    auto segment = std::dynamic_pointer_cast<ExtInfTag>(tag);
    if (!segment) return {};
    const std::string asRead = segment->getDurationText();
    const bool unchanged = isDecimalNumber(asRead) && utils::stringToType<float>(asRead) == segment->getDuration();
    segment->setSingleValue(unchanged ? asRead : durationText(segment->getDuration()));
    segment->setTagName("EXTINF");
    // The reader takes the text after the duration for a title, never for attributes.
    segment->getAttributes().clear();

    std::vector<std::string> lines{TagAdapter::composeLines(segment).front() + "," + segment->getTitle()};
    EntryLines::composeBetween(segment->getTagsBeforeUri(), lines);
    lines.push_back(segment->getChunkPath());
    return lines;
}

}  // namespace yv::core::media::playlist::hls
