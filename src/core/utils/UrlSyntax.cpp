/*
 * Tests URL text against character classes and component grammars, decodes percent escapes, and
 * writes decoded components back out escaped. One constant table gives a byte its class bit; the
 * mask test accepts or rejects text by these bits, and the stream operators use the same bits to
 * choose which bytes to escape. IPv4 addresses and ports are read by a shared decimal reader that
 * shortens the view it is given, and the IPv6 canonical form is built only from text that the IPv6
 * rule has accepted. No call leaves state behind, so order between calls does not matter.
 */
#include "core/utils/UrlSyntax.h"

#include <array>
#include <cstddef>
#include <vector>

namespace yv::core::utils::urlsyntax {

namespace {

constexpr std::size_t MinIPv4ShapeLength = 7;
constexpr std::size_t MinIPv6ShapeLength = 2;
constexpr std::size_t MaxHostShapeLength = 254;
constexpr std::size_t MaxIPv6Length = 39;
constexpr unsigned long MaxIPv4Part = 255;
constexpr unsigned long MaxPort = 65535;
constexpr int IPv6Groups = 8;
// An IPv4 tail fills 32 bits, the room of two 16-bit groups, which leaves 8 - 2 = 6 groups before
// it.
constexpr int IPv6GroupsBeforeIPv4Tail = 6;
constexpr int MaxDigitsPerGroup = 4;
// A group has at most 4 hexadecimal digits and an IPv4 tail at least 7 characters.
constexpr std::size_t MaxGroupPieceLength = 5;

// Bytes not named here, such as "#", a space or anything from 0x80 up, keep 0 and fit no mask. "%"
// has a class of its own because the masks for raw text admit it while the escape masks leave it
// out, so a "%" in decoded text is written as "%25".
constexpr std::array<unsigned char, 256> makeClassTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = Plain;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = Plain;
    for (int c = '0'; c <= '9'; ++c) table[c] = Plain;
    for (char c : std::string_view("-._~!$&'()*+,;=")) table[static_cast<unsigned char>(c)] = Plain;
    table['@'] = At;
    table[':'] = Colon;
    table['/'] = Slash;
    table['?'] = Question;
    table['%'] = Percent;
    return table;
}

constexpr std::array<unsigned char, 256> ClassTable = makeClassTable();

// Without the cast, a byte such as 0xE9 would be a negative index where char is signed.
unsigned char classOf(char c) {
    return ClassTable[static_cast<unsigned char>(c)];
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHexDigit(char c) {
    return hexValue(c) >= 0;
}

bool allOf(std::string_view text, bool (*accepts)(char)) {
    for (char c : text)
        if (!accepts(c)) return false;
    return true;
}

// Reads one decimal number from the front of the text and removes it. A leading "0" is the whole
// number. The value is compared in full, however many digits follow.
bool consumeDecimal(std::string_view& text, unsigned long limit) {
    if (text.empty() || !isDigit(text.front())) return false;
    // For "01" only the "0" is removed. The "1" left behind makes both callers fail: isIPv4 wants
    // a "." or the end there, isPort wants the end.
    if (text.front() == '0') {
        text.remove_prefix(1);
        return true;
    }
    unsigned long value = 0;
    bool tooLarge = false;
    std::size_t length = 0;
    while (length < text.size() && isDigit(text[length])) {
        // Adding stops at the first value over the limit, so a long run of digits cannot overflow:
        // with limit 65535, "99999999999" stops at 99999 and its other digits are only skipped.
        if (!tooLarge) {
            value = value * 10 + static_cast<unsigned long>(text[length] - '0');
            tooLarge = value > limit;
        }
        ++length;
    }
    text.remove_prefix(length);
    return !tooLarge;
}

// Works in one pass and does not look at its output again: "%2541" becomes "%41", not "A", and
// with plusIsSpace "%2B" becomes a real "+" while a bare "+" becomes a space.
std::optional<std::string> decode(std::string_view text, bool plusIsSpace) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Since i is below the size, the subtraction cannot wrap. A final "%4" has 2 bytes
            // left and fails here, before text[i + 2] would be read past the end.
            if (text.size() - i < 3) return std::nullopt;
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            decoded.push_back(' ');
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

// Uses unformatted output of exactly three bytes, so a width, fill or number base set on the
// stream has no effect. Byte 0x2F gives "%2F".
void writeEscaped(std::ostream& stream, char c) {
    static const char digits[] = "0123456789ABCDEF";
    auto byte = static_cast<unsigned char>(c);
    const char escaped[] = {'%', digits[byte >> 4], digits[byte & 0x0F]};
    stream.write(escaped, sizeof escaped);
}

void writeByte(std::ostream& stream, char c, unsigned char mask) {
    unsigned char charClass = classOf(c);
    // The test for 0 is needed: a byte without a class would pass the mask comparison, since 0 &
    // mask equals 0, and would be written raw.
    if (charClass != 0 && (charClass & mask) == charClass)
        stream.put(c);
    else
        writeEscaped(stream, c);
}

// "+", "&" and ";" are Plain, so writeByte would let them through. They are caught first because a
// written "+" stands for a space and the other two would read as separators. The key "a b+c"
// becomes "a+b%2Bc".
void writeQueryPart(std::ostream& stream, const std::string& text, bool escapeEquals) {
    for (char c : text) {
        switch (c) {
            case ' ':
                stream.put('+');
                break;
            case '+':
            case '&':
            case ';':
                writeEscaped(stream, c);
                break;
            // A raw "=" inside a key would look like the end of the key, so "a=b" is written
            // "a%3Db" as a key but stays "a=b" as a value.
            case '=':
                if (escapeEquals)
                    writeEscaped(stream, c);
                else
                    stream.put(c);
                break;
            default:
                writeByte(stream, c, FragmentEscapeMask);
        }
    }
}

}  // namespace

bool satisfiesMask(std::string_view text, unsigned char mask) {
    for (char c : text) {
        unsigned char charClass = classOf(c);
        if (charClass == 0 || (charClass & mask) != charClass) return false;
    }
    return true;
}

bool isScheme(std::string_view text) {
    if (text.empty() || !isLetter(text.front())) return false;
    return allOf(text.substr(1), [](char c) { return isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; });
}

bool isIPv4Shape(std::string_view text) {
    return text.size() >= MinIPv4ShapeLength && text.size() <= MaxHostShapeLength &&
           allOf(text, [](char c) { return isDigit(c) || c == '.'; });
}

bool isIPv6Shape(std::string_view text) {
    return text.size() >= MinIPv6ShapeLength && text.size() <= MaxHostShapeLength &&
           allOf(text, [](char c) { return isHexDigit(c) || c == ':' || c == '.'; });
}

// Each round takes one number off the front of the local view, after the dot that must precede the
// second to fourth.
bool isIPv4(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
        if (!consumeDecimal(text, MaxIPv4Part)) return false;
    }
    return text.empty();
}

// Scans once, counting in `groups` the groups closed by a colon and in `digits` those of the group
// still open. A "::" may occur once and relaxes the demand for exactly eight groups.
bool isIPv6(std::string_view text) {
    const std::size_t length = text.size();
    if (length < 2 || length > MaxIPv6Length) return false;
    std::size_t i = 0;
    bool doubleColon = false;
    if (text[0] == ':') {
        if (text[1] != ':') return false;
        if (length == 2) return true;
        // The opening "::" is skipped by starting at 2, so it has to be recorded here; a later
        // "::" is then refused.
        doubleColon = true;
        i = 2;
    }
    int groups = 0;
    int digits = 0;
    std::size_t groupStart = i;
    for (; i < length; ++i) {
        char c = text[i];
        if (c == '.') {
            bool roomForTail = doubleColon ? groups <= IPv6GroupsBeforeIPv4Tail : groups == IPv6GroupsBeforeIPv4Tail;
            return roomForTail && isIPv4(text.substr(groupStart));
        }
        if (c == ':') {
            // A colon with no digits before it is the second one of a "::", because a colon at the
            // very start was handled above.
            if (digits > 0) {
                ++groups;
                digits = 0;
            } else {
                if (doubleColon) return false;
                doubleColon = true;
            }
            groupStart = i + 1;
            continue;
        }
        if (!isHexDigit(c) || ++digits > MaxDigitsPerGroup) return false;
    }
    // The last group has no colon after it and is counted here. Text ending in a colon is valid
    // only if that colon belongs to "::": "1::" passes, "1:2:" does not.
    if (digits > 0)
        ++groups;
    else
        return text[length - 2] == ':' && groups < IPv6Groups;
    return doubleColon ? groups < IPv6Groups : groups == IPv6Groups;
}

bool isPort(std::string_view text) {
    // The order matters: consumeDecimal shortens the view, and only then does empty() tell whether
    // the whole text was the number. Empty text fails, "0" passes.
    return consumeDecimal(text, MaxPort) && text.empty();
}

std::optional<unsigned char> ipvFutureVersion(std::string_view text) {
    // The length is tested first so that the three index reads stay inside the text. "v7.a:b"
    // gives 7, and a capital "V" is refused.
    if (text.size() < 3 || text[0] != 'v' || !isHexDigit(text[1]) || text[2] != '.') return std::nullopt;
    if (!satisfiesMask(text.substr(3), UserInfoMask)) return std::nullopt;
    return static_cast<unsigned char>(hexValue(text[1]));
}

std::optional<std::string> percentDecode(std::string_view text) {
    return decode(text, false);
}

std::optional<std::string> queryDecode(std::string_view text) {
    return decode(text, true);
}

std::string lowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Collects the segments to keep as views into the path and joins them at the end. "/a//b/../c/"
// collects a and b, drops b at "..", adds c and then an empty last segment, giving "/a/c/". Unlike
// the function of the same name in urltext, it merges repeated slashes.
std::string removeDotSegments(std::string_view path) {
    if (path.empty()) return std::string();
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        bool last = slash == std::string_view::npos;
        std::string_view segment = path.substr(start, last ? std::string_view::npos : slash - start);
        if (segment == "..") {
            // A ".." with nothing left to drop is ignored, so "/../a" gives "/a".
            if (!segments.empty()) segments.pop_back();
        } else if (segment == "." || segment.empty()) {
            // An empty or "." segment counts only in last place, where the empty entry makes the
            // join below end in "/".
            if (last) segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        if (last) break;
        start = slash + 1;
    }
    std::string result = path.front() == '/' ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) result += '/';
        result += segments[i];
    }
    return result;
}

std::optional<std::string> canonicalIPv6(std::string_view text) {
    // The steps below rely on this check: at most one gap, groups of one to four hexadecimal
    // digits, and an IPv4 tail only as the last piece.
    if (!isIPv6(text)) return std::nullopt;
    if (text == "::") return std::string("::");
    // Dropping one outer colon makes a "::" at either end split like one in the middle, into a
    // single empty piece: "::1" becomes ":1", with the pieces "" and "1".
    if (text.front() == ':') text.remove_prefix(1);
    if (text.back() == ':') text.remove_suffix(1);

    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        std::size_t colon = text.find(':', start);
        pieces.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    std::string_view ipv4Tail;
    if (pieces.back().size() > MaxGroupPieceLength) {
        ipv4Tail = pieces.back();
        pieces.pop_back();
    }
    const std::size_t groupCount = ipv4Tail.empty() ? IPv6Groups : IPv6GroupsBeforeIPv4Tail;

    std::vector<unsigned> head, tail;
    bool afterGap = false;
    for (std::string_view piece : pieces) {
        // The empty piece marks the "::"; groups after it go to `tail`, to be aligned with the end
        // of the address.
        if (piece.empty()) {
            afterGap = true;
            continue;
        }
        unsigned group = 0;
        for (char c : piece) group = group * 16 + static_cast<unsigned>(hexValue(c));
        (afterGap ? tail : head).push_back(group);
    }
    if (head.size() + tail.size() > groupCount) return std::nullopt;
    std::vector<unsigned> groups = head;
    // The check above keeps head within this size, so the resize only appends zeros for the gap.
    // "1::2" has one group on each side: head grows to 7, and adding the tail makes
    // 1,0,0,0,0,0,0,2.
    groups.resize(groupCount - tail.size(), 0);
    groups.insert(groups.end(), tail.begin(), tail.end());

    std::size_t runStart = 0, runLength = 0;
    for (std::size_t i = 0; i < groups.size();) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < groups.size() && groups[j] == 0) ++j;
        // The strict comparison keeps the first of equally long runs: "2001:DB8:0:0:1:0:0:1"
        // becomes "2001:db8::1:0:0:1".
        if (j - i > runLength) {
            runStart = i;
            runLength = j - i;
        }
        i = j;
    }
    // A single zero group is written as "0" and not shortened to "::".
    if (runLength < 2) runLength = 0;

    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (runLength > 0 && i == runStart) {
            result += "::";
            // One less than the run, because the loop's own increment steps over its last group.
            i += runLength - 1;
            continue;
        }
        if (!result.empty() && result.back() != ':') result += ':';
        unsigned group = groups[i];
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned digit = (group >> shift) & 0x0F;
            // Skips leading zeros but keeps the last digit, so 0x0db8 gives "db8" and a zero group
            // gives "0".
            if (digit == 0 && leading && shift > 0) continue;
            leading = false;
            result += digits[digit];
        }
    }
    if (!ipv4Tail.empty()) {
        // A run of zeros that reaches the tail already ends in "::".
        if (!result.empty() && result.back() != ':') result += ':';
        result += ipv4Tail;
    }
    return result;
}

std::ostream& operator<<(std::ostream& stream, const ComponentEscape& escape) {
    for (char c : escape.text) writeByte(stream, c, escape.mask);
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const QueryKeyEscape& escape) {
    writeQueryPart(stream, escape.text, true);
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const QueryValueEscape& escape) {
    writeQueryPart(stream, escape.text, false);
    return stream;
}

}  // namespace yv::core::utils::urlsyntax
