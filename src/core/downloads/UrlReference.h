#pragma once

/// Resolution of URL references against a base URL, as RFC 3986 defines it, on raw (escaped) text.
///
/// Works on text only and keeps no state, so any thread may call it. Texts that contain template
/// identifiers such as "$Number$" pass through unchanged; nothing here validates or escapes. The key
/// under which the downloader stores an item is the Url text of resolve(manifest, reference), and the
/// offline server maps a player's request back to that same key.

#include <string>

#include "core/utils/UrlText.h"

namespace yv::core::downloads {

class UrlReference {
public:
    /// The five components of a reference; a component that is absent differs from an empty one.
    using Components = utils::urltext::Components;

    static Components split(const std::string& reference);

    /// The absolute text of the reference resolved against an absolute base. The base's user
    /// information, query and fragment are never carried over; its scheme, host and port are.
    static std::string resolve(const std::string& base, const std::string& reference);

    /// The path ("/" when empty) followed by "?" and the query when there is one.
    static std::string requestTarget(const std::string& absolute);

    /// The scheme, "://" and the host and port of an absolute text, without user information.
    static std::string origin(const std::string& absolute);
};

}  // namespace yv::core::downloads
