#pragma once

/// URI references as text: split into their five components, dot segments removed and normalised
/// as RFC 3986 allows without changing what a reference names. Nothing here decodes a component:
/// a reserved character and its escape stay apart, as they name different resources.
///
/// Free functions over text with no state: any thread may call them. A failure is a value, never
/// an exception, so each caller words its own error.

#include <cstddef>
#include <string>
#include <string_view>

namespace yv::core::utils::urltext {

/// The five components of a reference (RFC 3986 section 3); an absent component differs from an empty one.
struct Components {
    std::string scheme;
    std::string authority;
    std::string path;
    std::string query;
    std::string fragment;
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

Components split(std::string_view reference);
/// The components joined again; join(split(t)) is t.
std::string join(const Components& parts);

/// The removal of "." and ".." of RFC 3986 section 5.2.4. Empty segments stay, as a player keeps
/// them, so "/a//../b" gives "/a/b".
std::string removeDotSegments(std::string_view path);

struct Normalised {
    std::string text;
    /// The position of a "%" that is not followed by two hexadecimal digits; npos when there is none,
    /// and then text holds the result.
    std::size_t malformedEscape = std::string::npos;
};

/// The reference with the equivalences of RFC 3986 section 6.2.2 applied and nothing else: scheme
/// and host in lower case, the hexadecimal digits of an escape in upper case, escaped unreserved
/// characters decoded, and, in a reference with a scheme or an authority, dot segments removed.
/// Every byte that may not stand where it is (a blank, a control, a non-ASCII byte of an IRI, a
/// "[" in a path) is escaped as RFC 3987 section 3.1 maps an IRI to a URI. The query keeps its
/// order, separators, empty values and a "?" with nothing after it; "+" stays "+".
Normalised normalise(std::string_view reference);

/// The path ("/" when it is empty) and, when the reference has a "?", the "?" and the query: what
/// an HTTP request line carries. Never the user information or the fragment.
std::string requestTarget(std::string_view reference);

}  // namespace yv::core::utils::urltext
