#pragma once

/// Puts a BaseURL in front of a reference the way a player resolves one against the other: an
/// absolute reference stands alone, one that begins with "/" keeps only the scheme and host of
/// the base, one that begins with "?" keeps the base's path, an empty one or one that begins with
/// "#" names the base itself, and any other replaces what follows the last "/" of the base's path (a
/// last segment of "." or ".." is a folder, so it stays).
///
/// Plain text work: nothing is escaped and dot segments stay, for the downloader to remove when it
/// resolves the result against the manifest's URL. Stateless; safe on any thread.

#include <string>

namespace yv::core::media::playlist::dash {

class DashBaseUrl {
public:
    /// The text that goes in front of the reference; empty when the base is empty or does not apply.
    static std::string prefixFor(const std::string& base, const std::string& reference);

    static std::string resolve(const std::string& base, const std::string& reference) {
        return prefixFor(base, reference) + reference;
    }
};

}  // namespace yv::core::media::playlist::dash
