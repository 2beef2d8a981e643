#include "core/network/localserver/ByteRange.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "core/utils/StringUtils.h"

namespace yv::core::network {

namespace {

constexpr char kUnit[] = "bytes";

bool sameLetters(const std::string& text, const char* lower) {
    size_t i = 0;
    for (; lower[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return i == text.size();
}

// Digits only, at least one; a value past what size_t holds saturates, since a position that far
// lies past every body.
bool readPosition(const std::string& text, size_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<size_t>(c - '0');
        const size_t limit = std::numeric_limits<size_t>::max();
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return true;
}

ByteRange part(size_t first, size_t last) {
    return ByteRange{ByteRange::Kind::Part, first, last - first + 1};
}

}  // namespace

ByteRange resolveByteRange(const std::string& value, size_t bodyLength) {
    const ByteRange whole;
    const ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable, 0, 0};
    const auto equals = value.find('=');
    if (equals == std::string::npos || !sameLetters(utils::withoutBlanksAround(value.substr(0, equals)), kUnit))
        return whole;
    const std::string set = value.substr(equals + 1);
    if (set.find(',') != std::string::npos) return whole;

    const std::string range = utils::withoutBlanksAround(set);
    const auto dash = range.find('-');
    if (dash == std::string::npos) return whole;
    const std::string firstText = range.substr(0, dash);
    const std::string lastText = range.substr(dash + 1);
    size_t first = 0;
    size_t last = 0;
    if (firstText.empty()) {
        size_t suffix = 0;
        if (!readPosition(lastText, suffix)) return whole;
        if (suffix == 0 || bodyLength == 0) return unsatisfiable;
        return part(suffix >= bodyLength ? 0 : bodyLength - suffix, bodyLength - 1);
    }
    if (!readPosition(firstText, first)) return whole;
    if (lastText.empty()) {
        last = std::numeric_limits<size_t>::max();
    } else if (!readPosition(lastText, last) || last < first) {
        return whole;
    }
    if (first >= bodyLength) return unsatisfiable;
    return part(first, last >= bodyLength ? bodyLength - 1 : last);
}

}  // namespace yv::core::network
