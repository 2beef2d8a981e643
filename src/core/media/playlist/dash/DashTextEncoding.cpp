#include "core/media/playlist/dash/DashTextEncoding.h"

#include <cstdint>

#include "core/YVException.h"

namespace yv::core::media::playlist::dash {

namespace {

const char* const ByteOrderMark = "\xef\xbb\xbf";
constexpr uint32_t ReplacementCharacter = 0xfffd;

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

// The length of the well-formed UTF-8 character at the position, or 0 when there is none.
size_t utf8CharacterAt(const std::string& text, size_t at) {
    const unsigned char lead = byteAt(text, at);
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byteAt(text, at + i);
        if (at + i >= text.size() || next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf)) return 0;
    }
    return length;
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
    for (size_t at = from; at + 1 < text.size(); at += 2) {
        uint32_t unit = unitAt(at);
        if (unit == 0) break;
        if (unit >= 0xd800 && unit < 0xdc00 && at + 3 < text.size()) {
            const uint32_t low = unitAt(at + 2);
            if (low >= 0xdc00 && low < 0xe000) {
                unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                at += 2;
            }
        }
        appendUtf8(out, unit >= 0xd800 && unit < 0xe000 ? ReplacementCharacter : unit);
    }
    return out;
}

}  // namespace

std::string DashTextEncoding::toUtf8(const std::string& text) {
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
            out += static_cast<char>(byte);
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
        const size_t length = utf8CharacterAt(text, at);
        if (length > 0 && at + length <= end) {
            out.append(text, at, length);
            at += length;
        } else {
            appendUtf8(out, ReplacementCharacter);
            ++at;
        }
    }
    return out;
}

}  // namespace yv::core::media::playlist::dash
