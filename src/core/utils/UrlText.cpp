/*
 * Normalises the text of a URL without decoding anything that would change its meaning. The text
 * is split into raw components, each component is rewritten by one shared routine under its own
 * set of permitted characters, and the results are put together again in order. Alongside, a
 * running offset into the input lets a malformed escape be reported at its place in the text as
 * given. The request target is cut from a reference by the same split and is not normalised on the
 * way. There is no shared state.
 */
#include "core/utils/UrlText.h"

namespace yv::core::utils::urltext {

namespace {

const char* const HexDigits = "0123456789ABCDEF";

bool isAlpha(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
int hexValue(unsigned char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Changes ASCII letters only and ignores the locale, so bytes from 0x80 up pass through unaltered.
unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool isUnreserved(unsigned char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(unsigned char c) {
    return std::string_view("!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

// What may stand unescaped in each component (RFC 3986 section 3).
enum class Place { UserInfo, Host, IpLiteral, Path, Query };

// "%" is accepted nowhere, so a caller has to deal with escapes before asking. "#" is refused too,
// which is why a second "#" inside a fragment comes out as "%23".
bool standsIn(unsigned char c, Place part) {
    if (isUnreserved(c) || isSubDelim(c)) return true;
    switch (part) {
        case Place::UserInfo:
        case Place::IpLiteral:
            return c == ':';
        case Place::Host:
            return false;
        case Place::Path:
            return c == ':' || c == '@' || c == '/';
        case Place::Query:
            return c == ':' || c == '@' || c == '/' || c == '?';
    }
    return false;
}

void appendEscape(std::string& out, unsigned char c) {
    out += '%';
    out += HexDigits[c >> 4];
    out += HexDigits[c & 0x0F];
}

// Appends the component normalised; false, with the position of the bad "%" (from offset), when an
// escape is malformed.
bool appendNormalised(std::string& out, std::string_view text, Place part, bool lowerCase, std::size_t offset,
                      std::size_t& malformed) {
    // Escapes are recognised before standsIn is asked; otherwise the "%" of a valid escape would
    // itself be escaped, turning "%2F" into "%252F".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // A digit missing at the end of the text counts as -1, the same as a wrong one, so
            // "%4" at the end is malformed and nothing past the view is read.
            const int high = i + 1 < text.size() ? hexValue(static_cast<unsigned char>(text[i + 1])) : -1;
            const int low = i + 2 < text.size() ? hexValue(static_cast<unsigned char>(text[i + 2])) : -1;
            if (high < 0 || low < 0) {
                // On failure `out` keeps what was appended so far, so the caller must stop instead
                // of using it as a finished component.
                malformed = offset + i;
                return false;
            }
            const auto byte = static_cast<unsigned char>(high * 16 + low);
            // Only unreserved characters are decoded: "%7e" becomes "~", while "%2f" becomes "%2F"
            // and remains distinct from a real "/". In a host "%41" becomes "a", but the digits of
            // a kept escape stay in upper case.
            if (isUnreserved(byte)) {
                out += static_cast<char>(lowerCase ? lower(byte) : byte);
            } else {
                appendEscape(out, byte);
            }
            i += 2;
        } else if (standsIn(c, part)) {
            out += static_cast<char>(lowerCase ? lower(c) : c);
        } else {
            appendEscape(out, c);
        }
    }
    return true;
}

}  // namespace

Components split(std::string_view reference) {
    Components parts;
    std::size_t position = 0;
    // A colon ends a scheme only if no "/", "?" or "#" comes earlier and something stands before
    // it: "a/b:c" and ":x" have no scheme.
    const auto schemeEnd = reference.find_first_of(":/?#");
    if (schemeEnd != std::string_view::npos && schemeEnd > 0 && reference[schemeEnd] == ':') {
        parts.hasScheme = true;
        parts.scheme = std::string(reference.substr(0, schemeEnd));
        position = schemeEnd + 1;
    }
    if (reference.substr(position, 2) == "//") {
        const auto authorityEnd = reference.find_first_of("/?#", position + 2);
        parts.hasAuthority = true;
        parts.authority = std::string(reference.substr(position + 2, authorityEnd == std::string_view::npos
                                                                         ? std::string_view::npos
                                                                         : authorityEnd - position - 2));
        position = authorityEnd == std::string_view::npos ? reference.size() : authorityEnd;
    }
    const auto pathEnd = reference.find_first_of("?#", position);
    parts.path = std::string(
        reference.substr(position, pathEnd == std::string_view::npos ? std::string_view::npos : pathEnd - position));
    position = pathEnd == std::string_view::npos ? reference.size() : pathEnd;
    if (position < reference.size() && reference[position] == '?') {
        const auto queryEnd = reference.find('#', position);
        parts.hasQuery = true;
        parts.query = std::string(reference.substr(
            position + 1, queryEnd == std::string_view::npos ? std::string_view::npos : queryEnd - position - 1));
        position = queryEnd == std::string_view::npos ? reference.size() : queryEnd;
    }
    if (position < reference.size() && reference[position] == '#') {
        parts.hasFragment = true;
        // The fragment runs to the end of the text, including any further "?" or "#".
        parts.fragment = std::string(reference.substr(position + 1));
    }
    return parts;
}

// Goes by the flags, not by whether a component is empty, so joining the unchanged result of split
// gives back the same text.
std::string join(const Components& parts) {
    std::string text;
    if (parts.hasScheme) text += parts.scheme + ":";
    if (parts.hasAuthority) text += "//" + parts.authority;
    text += parts.path;
    if (parts.hasQuery) text += "?" + parts.query;
    if (parts.hasFragment) text += "#" + parts.fragment;
    return text;
}

// Follows the algorithm of RFC 3986 section 5.2.4 and keeps empty segments, so "/a//b" is
// unchanged. Every branch shortens `input`, which ends the loop. For "/a/b/../c", "/a" and "/b"
// move to the output, "/../c" turns into "/c" and removes "/b", and the result is "/a/c".
std::string removeDotSegments(std::string_view path) {
    std::string input(path);
    std::string output;
    while (!input.empty()) {
        if (input.compare(0, 3, "../") == 0) {
            input.erase(0, 3);
        } else if (input.compare(0, 2, "./") == 0) {
            input.erase(0, 2);
        } else if (input.compare(0, 3, "/./") == 0) {
            // Two of the three characters go; the second slash stays to begin the next segment.
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.compare(0, 4, "/../") == 0 || input == "/..") {
            // Length 3 means the input is exactly "/..", which still leaves a closing "/":
            // "/a/b/.." gives "/a/".
            input = input.size() == 3 ? "/" : input.substr(3);
            const auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // The search starts after a leading slash, so the slash moves together with its
            // segment and at least one character is taken each time.
            const auto next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

// When an escape is malformed this returns early, with its position in malformedEscape and only
// the part built so far in the text. `offset` advances by the sizes of the raw components, not of
// the rewritten ones, because that position refers to the input.
Normalised normalise(std::string_view reference) {
    Normalised result;
    const auto parts = split(reference);
    std::string& out = result.text;
    std::size_t& bad = result.malformedEscape;
    std::size_t offset = 0;
    if (parts.hasScheme) {
        for (char c : parts.scheme) out += static_cast<char>(lower(static_cast<unsigned char>(c)));
        out += ':';
        offset += parts.scheme.size() + 1;
    }
    if (parts.hasAuthority) {
        out += "//";
        offset += 2;
        std::string_view authority(parts.authority);
        // The last "@" ends the user information. In "a@b@h" the user information is "a@b", whose
        // own "@" is then written as "%40".
        const auto at = authority.rfind('@');
        if (at != std::string_view::npos) {
            if (!appendNormalised(out, authority.substr(0, at), Place::UserInfo, false, offset, bad)) return result;
            out += '@';
            authority.remove_prefix(at + 1);
            offset += at + 1;
        }
        std::string_view host = authority;
        std::string_view port;
        bool literal = false;
        if (!authority.empty() && authority.front() == '[') {
            const auto close = authority.find(']');
            literal = close != std::string_view::npos;
            if (literal) {
                host = authority.substr(1, close - 1);
                // `port` keeps its leading colon in both branches, so "h:" with an empty port
                // still differs from "h" and is written back with the colon.
                port = authority.substr(close + 1);
            }
        } else {
            // The colons inside brackets belong to the address, which is why this search is made
            // only for a host that does not begin with "[".
            const auto colon = authority.rfind(':');
            if (colon != std::string_view::npos) {
                host = authority.substr(0, colon);
                port = authority.substr(colon);
            }
        }
        if (literal) out += '[';
        if (!appendNormalised(out, host, literal ? Place::IpLiteral : Place::Host, true, offset + (literal ? 1 : 0),
                              bad))
            return result;
        if (literal) out += ']';
        if (!port.empty()) {
            out += port.front();
            const auto portOffset = offset + static_cast<std::size_t>(port.data() - authority.data()) + 1;
            if (!appendNormalised(out, port.substr(1), Place::Host, false, portOffset, bad)) return result;
        }
        offset += authority.size();
    }
    std::string path;
    // Escapes have to be normalised before dot segments are removed: "/a/%2e%2e/b" first becomes
    // "/a/../b" and only then "/b".
    if (!appendNormalised(path, parts.path, Place::Path, false, offset, bad)) return result;
    // A reference with neither scheme nor authority keeps its dots, since a leading "../" has
    // meaning only against a base.
    if (parts.hasScheme || parts.hasAuthority) {
        path = removeDotSegments(path);
        // Without an authority a path may not begin with "//", which would read as one; "/." in front
        // names the same path and keeps the text a fixed point of normalising.
        if (!parts.hasAuthority && path.compare(0, 2, "//") == 0) path.insert(0, "/.");
    }
    out += path;
    offset += parts.path.size();
    if (parts.hasQuery) {
        out += '?';
        if (!appendNormalised(out, parts.query, Place::Query, false, offset + 1, bad)) return result;
        offset += parts.query.size() + 1;
    }
    if (parts.hasFragment) {
        out += '#';
        // A fragment may hold the same characters as a query, so it shares that place. The extra 1
        // in the offset stands for the "#".
        if (!appendNormalised(out, parts.fragment, Place::Query, false, offset + 1, bad)) return result;
    }
    return result;
}

std::string requestTarget(std::string_view reference) {
    const auto parts = split(reference);
    std::string target = parts.path.empty() ? "/" : parts.path;
    if (parts.hasQuery) target += "?" + parts.query;
    return target;
}

}  // namespace yv::core::utils::urltext
