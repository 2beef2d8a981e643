/*
 * Resolves by splitting both texts into components, taking each component of the target from the
 * reference or the base, and joining them again. The text work is delegated to urltext; what is
 * decided here is which side supplies a component and where user information is dropped.
 */
#include "core/downloads/UrlReference.h"

#include "core/utils/UrlText.h"

namespace yv::core::downloads {

namespace {

std::string withoutUserInfo(const std::string& authority) {
    // Searches from the end, so an '@' inside the user information goes too: "u@x:p@host:80"
    // becomes "host:80".
    const auto at = authority.rfind('@');
    return at == std::string::npos ? authority : authority.substr(at + 1);
}

std::string mergePaths(const UrlReference::Components& base, const std::string& path) {
    // The added slash keeps a relative path from running into the host.
    if (base.hasAuthority && base.path.empty()) return "/" + path;
    const auto slash = base.path.rfind('/');
    if (slash == std::string::npos) return path;
    // Keeps the base up to its last slash: "/a/b.mpd" with "c.mp4" gives "/a/" + "c.mp4".
    return base.path.substr(0, slash + 1) + path;
}

}  // namespace

UrlReference::Components UrlReference::split(const std::string& reference) {
    return utils::urltext::split(reference);
}

std::string UrlReference::resolve(const std::string& base, const std::string& reference) {
    auto baseParts = split(base);
    baseParts.authority = withoutUserInfo(baseParts.authority);
    const auto ref = split(reference);

    Components target;
    if (ref.hasScheme) {
        // A reference with its own scheme takes nothing from the base, and its user information
        // stays.
        target = ref;
        target.path = utils::urltext::removeDotSegments(ref.path);
    } else {
        target.hasScheme = baseParts.hasScheme;
        target.scheme = baseParts.scheme;
        if (ref.hasAuthority) {
            target.hasAuthority = true;
            target.authority = ref.authority;
            target.path = utils::urltext::removeDotSegments(ref.path);
        } else {
            target.hasAuthority = baseParts.hasAuthority;
            target.authority = baseParts.authority;
            if (ref.path.empty()) {
                // The base's path is taken as it stands, without removing dot segments.
                target.path = baseParts.path;
            } else if (ref.path[0] == '/') {
                target.path = utils::urltext::removeDotSegments(ref.path);
            } else {
                target.path = utils::urltext::removeDotSegments(mergePaths(baseParts, ref.path));
            }
        }
        target.hasQuery = ref.hasQuery;
        target.query = ref.query;
        target.hasFragment = ref.hasFragment;
        target.fragment = ref.fragment;
    }
    return utils::urltext::join(target);
}

std::string UrlReference::requestTarget(const std::string& absolute) {
    return utils::urltext::requestTarget(absolute);
}

std::string UrlReference::origin(const std::string& absolute) {
    const auto parts = split(absolute);
    return parts.scheme + "://" + withoutUserInfo(parts.authority);
}

}  // namespace yv::core::downloads
