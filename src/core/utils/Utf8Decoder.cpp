/*
 * Turns UTF-8 bytes into code points, and these into repaired UTF-8 or UTF-16. Both conversions
 * walk the text with decode and step on by the length it returns, which is at least one even for
 * an ill-formed piece, so their loops end. decode takes the sequence's length and the range of its
 * second byte from leadOf, then checks the bytes that follow.
 */
#include "core/utils/Utf8Decoder.h"

namespace yv::core::utils {

namespace {

// The replacement character in UTF-8.
const char* const ReplacementBytes = "\xEF\xBF\xBD";

constexpr unsigned char ContinuationLow = 0x80;
constexpr unsigned char ContinuationHigh = 0xBF;
constexpr char32_t FirstSupplementary = 0x10000;
constexpr char16_t HighSurrogateBase = 0xD800;
constexpr char16_t LowSurrogateBase = 0xDC00;

// A lead byte's sequence: how many bytes it has, its own bits, and the range that the second byte
// must lie in (narrower than the continuation range where the lead alone would allow an overlong
// form, a surrogate or a code point beyond U+10FFFF).
struct Lead {
    size_t length;
    char32_t bits;
    unsigned char secondLow;
    unsigned char secondHigh;
};

// Refuses the bytes that can start no multi-byte sequence and leaves lead unset then: 80 to BF are
// continuations, C0 and C1 could begin only overlong forms, and F5 upwards would pass U+10FFFF.
bool leadOf(unsigned char byte, Lead& lead) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead = {2, static_cast<char32_t>(byte & 0x1F), ContinuationLow, ContinuationHigh};
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        lead = {3, static_cast<char32_t>(byte & 0x0F),
                byte == 0xE0 ? static_cast<unsigned char>(0xA0) : ContinuationLow,
                byte == 0xED ? static_cast<unsigned char>(0x9F) : ContinuationHigh};
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        lead = {4, static_cast<char32_t>(byte & 0x07),
                byte == 0xF0 ? static_cast<unsigned char>(0x90) : ContinuationLow,
                byte == 0xF4 ? static_cast<unsigned char>(0x8F) : ContinuationHigh};
    } else {
        return false;
    }
    return true;
}

}  // namespace

Utf8Decoder::Character Utf8Decoder::decode(const char* bytes, size_t size, size_t at) {
    const unsigned char first = static_cast<unsigned char>(bytes[at]);
    if (first < 0x80) return {first, 1, true};
    Lead lead;
    if (!leadOf(first, lead)) return {ReplacementCharacter, 1, false};
    char32_t value = lead.bits;
    for (size_t taken = 1; taken < lead.length; ++taken) {
        if (at + taken >= size) return {ReplacementCharacter, taken, false};
        const unsigned char next = static_cast<unsigned char>(bytes[at + taken]);
        const unsigned char low = taken == 1 ? lead.secondLow : ContinuationLow;
        const unsigned char high = taken == 1 ? lead.secondHigh : ContinuationHigh;
        // The offending byte is not counted, so the next call reads it afresh: E2 82 41 gives a
        // length of 2, and 41 is then decoded as "A".
        if (next < low || next > high) return {ReplacementCharacter, taken, false};
        // Six bits join per byte: E2 82 AC takes value from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    return {value, lead.length, true};
}

std::string Utf8Decoder::repaired(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Character c = decode(text, at);
        if (c.wellFormed) {
            result.append(text, at, c.length);
        } else {
            result += ReplacementBytes;
        }
        at += c.length;
    }
    return result;
}

std::u16string Utf8Decoder::toUtf16(const std::string& text) {
    std::u16string units;
    // Enough for any input, since no piece yields more units than it has bytes.
    units.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Character c = decode(text, at);
        appendUtf16(units, c.value);
        at += c.length;
    }
    return units;
}

void Utf8Decoder::appendUtf16(std::u16string& units, char32_t value) {
    if (value < FirstSupplementary) {
        units.push_back(static_cast<char16_t>(value));
        return;
    }
    // U+1F600 has the offset 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00.
    const char32_t offset = value - FirstSupplementary;
    units.push_back(static_cast<char16_t>(HighSurrogateBase + (offset >> 10)));
    units.push_back(static_cast<char16_t>(LowSurrogateBase + (offset & 0x3FF)));
}

}  // namespace yv::core::utils
