#pragma once

/// The character classes, component rules, decodings and escapings of URL text that `Url` is built on.
///
/// Free functions over byte ranges with no state of their own: any thread may call them. A rule only
/// answers yes or no; a transformation that can fail returns no value instead of throwing, and the
/// caller turns that into its own error. Every byte value is accepted as input.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace yv::core::utils::urlsyntax {

/// Class bits of a byte; a byte has at most one, and bytes of no class have none.
enum CharClass : unsigned char {
    Plain = 0x01,  // letters, digits, - . _ ~ and the sub-delims ! $ & ' ( ) * + , ; =
    At = 0x02,
    Colon = 0x04,
    Slash = 0x08,
    Question = 0x10,
    Percent = 0x20,
};

constexpr unsigned char UserInfoMask = Plain | Colon;
constexpr unsigned char RegisteredNameMask = Plain;
constexpr unsigned char PathMask = Plain | At | Colon | Slash | Percent;
constexpr unsigned char QueryPartMask = Plain | At | Colon | Slash | Question | Percent;
constexpr unsigned char FragmentMask = QueryPartMask;

constexpr unsigned char UserInfoEscapeMask = Plain | Colon;
constexpr unsigned char PathEscapeMask = Plain | At | Colon | Slash;
constexpr unsigned char FragmentEscapeMask = Plain | At | Colon | Slash | Question;

/// Whether every byte of the text has a class bit inside the mask; the empty text always does.
bool satisfiesMask(std::string_view text, unsigned char mask);

/// A letter first, then letters, digits, "+", "-" or ".".
bool isScheme(std::string_view text);
/// 7 to 254 bytes, each a digit or ".".
bool isIPv4Shape(std::string_view text);
/// 2 to 254 bytes, each a hexadecimal digit, ":" or ".".
bool isIPv6Shape(std::string_view text);
/// Four decimal numbers of at most 255, without leading zeros, joined by single dots.
bool isIPv4(std::string_view text);
/// An IPv6 address in any of its text forms, an IPv4 tail included.
bool isIPv6(std::string_view text);
/// A decimal number of at most 65535 without leading zeros.
bool isPort(std::string_view text);
/// "v", one hexadecimal digit, "." and a text of user-info characters; gives the digit's value.
std::optional<unsigned char> ipvFutureVersion(std::string_view text);

/// Replaces every "%" and two hexadecimal digits by their byte; no value for a malformed "%".
std::optional<std::string> percentDecode(std::string_view text);
/// As percentDecode, and every "+" becomes a space.
std::optional<std::string> queryDecode(std::string_view text);
/// Lower-cases "A" to "Z" and leaves every other byte alone.
std::string lowerAscii(std::string_view text);
/// Drops empty and "." segments and resolves ".." within the path; a trailing "/" or "/." keeps one "/".
std::string removeDotSegments(std::string_view path);
/// The RFC 5952 text of an IPv6 address; no value when the text is not one.
std::optional<std::string> canonicalIPv6(std::string_view text);

/// Writes the text with every byte whose class lies outside the mask as "%" and two upper-case hex digits.
struct ComponentEscape {
    const std::string& text;
    unsigned char mask;
};
/// Writes a query key: space as "+", and "+", "=", "&" and ";" escaped, so the key reads back unchanged.
struct QueryKeyEscape {
    const std::string& text;
};
/// Writes a query value: as a key, except that "=" stays itself.
struct QueryValueEscape {
    const std::string& text;
};

std::ostream& operator<<(std::ostream& stream, const ComponentEscape& escape);
std::ostream& operator<<(std::ostream& stream, const QueryKeyEscape& escape);
std::ostream& operator<<(std::ostream& stream, const QueryValueEscape& escape);

}  // namespace yv::core::utils::urlsyntax
