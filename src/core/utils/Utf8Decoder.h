#pragma once

/// Reads UTF-8 one character at a time. A piece that is no well-formed character becomes one U+FFFD
/// for each maximal subpart, as the Unicode standard recommends: the longest start of a well-formed
/// sequence there (a lead byte and the continuation bytes that it allows), or else a single byte. So
/// a cut sequence such as E2 82 gives one U+FFFD, and an encoded surrogate such as ED A0 80 three,
/// since no well-formed sequence starts with ED A0.
///
/// Stateless; safe on any thread. Nothing here throws.

#include <cstddef>
#include <string>

namespace yv::core::utils {

class Utf8Decoder {
public:
    static constexpr char32_t ReplacementCharacter = 0xFFFD;

    struct Character {
        /// The code point, or U+FFFD for a piece that is no character.
        char32_t value;
        /// How many bytes it took, at least one.
        size_t length;
        bool wellFormed;
    };

    /// The character that starts at `at`, which lies before `size`; no byte from `size` on is read.
    static Character decode(const char* bytes, size_t size, size_t at);
    static Character decode(const std::string& text, size_t at) { return decode(text.data(), text.size(), at); }

    /// The text with every ill-formed piece replaced; well-formed text comes back unchanged.
    static std::string repaired(const std::string& text);
    /// The text as UTF-16 code units, with every ill-formed piece replaced; never a lone surrogate.
    static std::u16string toUtf16(const std::string& text);
    /// Appends the code units of one code point (below U+110000, no surrogate).
    static void appendUtf16(std::u16string& units, char32_t value);
};

}  // namespace yv::core::utils
