#include "core/media/playlist/dash/DashTextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/YVException.h"
#include "core/utils/Utf8Decoder.h"

namespace yv::core::media::playlist::dash {

namespace {

const char* const ByteOrderMark = "\xef\xbb\xbf";
constexpr uint32_t ReplacementCharacter = utils::Utf8Decoder::ReplacementCharacter;
constexpr uint32_t LastCodePoint = 0x10ffff;
// A reference in a refusal is cut after so many characters: its digits may run on for megabytes.
constexpr size_t MaxReferenceShown = 16;

enum class Encoding { Utf8, Latin1, Windows1252, Other };

unsigned char byteAt(const std::string& text, size_t at) {
    return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// XML 1.0's Char production: the characters that a document may hold and a reference may name.
bool isXmlCharacter(uint32_t c) {
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
           (c >= 0x10000 && c <= LastCodePoint);
}

// A control character or a noncharacter that stands in the text as it is is repaired like a byte that
// is no UTF-8: the XML library would take it, and its writer put it into the copy as a reference that
// no XML reader accepts.
uint32_t asXmlCharacter(uint32_t c) {
    return isXmlCharacter(c) ? c : ReplacementCharacter;
}

// The characters that windows-1252 puts where ISO-8859-1 has its C1 controls; 0 where it has none.
const uint16_t Windows1252High[32] = {0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                      0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
                                      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                      0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

uint32_t singleByteCharacter(unsigned char byte, Encoding encoding) {
    if (encoding == Encoding::Windows1252 && byte >= 0x80 && byte < 0xa0 && Windows1252High[byte - 0x80] != 0) {
        return Windows1252High[byte - 0x80];
    }
    return byte;
}

char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding that the XML declaration at the start of the text names, in lower case; empty when
// it names none.
std::string declaredEncoding(const std::string& text, size_t from) {
    if (text.compare(from, 5, "<?xml") != 0) return std::string();
    const size_t end = text.find("?>", from);
    const std::string declaration = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const size_t name = declaration.find("encoding");
    if (name == std::string::npos) return std::string();
    size_t at = name + 8;
    while (at < declaration.size() && isXmlSpace(declaration[at])) ++at;
    if (at >= declaration.size() || declaration[at] != '=') return std::string();
    ++at;
    while (at < declaration.size() && isXmlSpace(declaration[at])) ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return std::string();
    const size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string::npos) return std::string();
    std::string value = declaration.substr(at + 1, close - at - 1);
    for (char& c : value) c = toLowerAscii(c);
    return value;
}

Encoding encodingNamed(const std::string& name) {
    if (name.empty() || name == "utf-8" || name == "utf8") return Encoding::Utf8;
    for (const char* latin1 :
         {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1", "us-ascii", "ascii"}) {
        if (name == latin1) return Encoding::Latin1;
    }
    if (name == "windows-1252" || name == "cp1252") return Encoding::Windows1252;
    return Encoding::Other;
}

std::string fromUtf16(const std::string& text, size_t from, bool bigEndian) {
    std::string out = ByteOrderMark;
    out.reserve(text.size() / 2 + 3);
    auto unitAt = [&](size_t at) {
        const unsigned first = byteAt(text, at);
        const unsigned second = byteAt(text, at + 1);
        return static_cast<uint32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    bool reachedZero = false;
    for (size_t at = from; at + 1 < text.size(); at += 2) {
        uint32_t unit = unitAt(at);
        if (unit == 0) {
            reachedZero = true;
            break;
        }
        if (unit >= 0xd800 && unit < 0xdc00 && at + 3 < text.size()) {
            const uint32_t low = unitAt(at + 2);
            if (low >= 0xdc00 && low < 0xe000) {
                unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                at += 2;
            }
        }
        appendUtf8(out, asXmlCharacter(unit));
    }
    // A last byte without its partner is a piece of a character, which is not to vanish unseen.
    if ((text.size() - from) % 2 == 1 && !reachedZero) appendUtf8(out, ReplacementCharacter);
    return out;
}

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The sections in which "&#" is no reference, with the text that closes each.
const struct {
    const char* open;
    const char* close;
} LiteralSections[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};

// The XML library turns a reference to U+0000 into the end of its value, one to a surrogate or to
// U+FFFE into bytes that are no UTF-8, and wraps a number beyond its integer to another character;
// the served copy would carry each of them on. XML calls such a document not well-formed, and so do
// we. A reference without its ";" or with a wrong digit is left to the library, which refuses it.
void refuseForbiddenCharacterReferences(const std::string& text) {
    size_t at = 0;
    while ((at = text.find_first_of("<&", at)) != std::string::npos) {
        if (text[at] == '<') {
            size_t next = at + 1;
            for (const auto& section : LiteralSections) {
                if (text.compare(at, std::strlen(section.open), section.open) != 0) continue;
                const size_t close = text.find(section.close, at + std::strlen(section.open));
                if (close == std::string::npos) return;
                next = close + std::strlen(section.close);
                break;
            }
            at = next;
            continue;
        }
        if (text.compare(at, 2, "&#") != 0) {
            ++at;
            continue;
        }
        size_t end = at + 2;
        const bool hex = end < text.size() && text[end] == 'x';
        if (hex) ++end;
        uint32_t value = 0;
        size_t digits = 0;
        for (int digit; end < text.size() && (digit = digitValue(text[end], hex)) >= 0; ++end, ++digits) {
            // Held just beyond the last code point, so that no number wraps into a character.
            value = std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(digit), LastCodePoint + 1);
        }
        if (end >= text.size() || text[end] != ';') {
            at = end;
            continue;
        }
        if (digits == 0 || !isXmlCharacter(value)) {
            std::string reference = text.substr(at, end + 1 - at);
            if (reference.size() > MaxReferenceShown) reference = reference.substr(0, MaxReferenceShown) + "...";
            YV_THROW_LOGGED(nullptr, "Dash Manifest parsing failed : the character reference '" + reference +
                                         "' names no XML character");
        }
        at = end + 1;
    }
}

std::string decoded(const std::string& text) {
    const unsigned char first = byteAt(text, 0);
    const unsigned char second = byteAt(text, 1);
    if (first == 0xff && second == 0xfe) return fromUtf16(text, 2, false);
    if (first == 0xfe && second == 0xff) return fromUtf16(text, 2, true);
    if (first == '<' && second == 0 && byteAt(text, 2) == '?' && byteAt(text, 3) == 0) return fromUtf16(text, 0, false);
    if (first == 0 && second == '<' && byteAt(text, 2) == 0 && byteAt(text, 3) == '?') return fromUtf16(text, 0, true);

    const bool marked = text.compare(0, 3, ByteOrderMark) == 0;
    const size_t from = marked ? 3 : 0;
    const size_t end = std::min(text.find('\0', from), text.size());
    size_t start = from;
    while (start < end && isXmlSpace(text[start])) ++start;
    const std::string name = marked ? std::string() : declaredEncoding(text, start);
    const Encoding encoding = encodingNamed(name);

    std::string out = ByteOrderMark;
    out.reserve(end - from + 3);
    for (size_t at = from; at < end;) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            appendUtf8(out, asXmlCharacter(byte));
            ++at;
            continue;
        }
        if (encoding == Encoding::Other) {
            YV_THROW_LOGGED(nullptr, "Dash Manifest parsing failed : the text's encoding '" + name + "' is not read");
        }
        if (encoding != Encoding::Utf8) {
            appendUtf8(out, singleByteCharacter(byte, encoding));
            ++at;
            continue;
        }
        const auto character = utils::Utf8Decoder::decode(text.data(), end, at);
        if (character.wellFormed && isXmlCharacter(character.value)) {
            out.append(text, at, character.length);
        } else {
            appendUtf8(out, ReplacementCharacter);
        }
        at += character.length;
    }
    return out;
}

}  // namespace

std::string DashTextEncoding::toUtf8(const std::string& text) {
    std::string utf8 = decoded(text);
    refuseForbiddenCharacterReferences(utf8);
    return utf8;
}

}  // namespace yv::core::media::playlist::dash
