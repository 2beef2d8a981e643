#include "core/downloads/UrlReference.h"

namespace yv::core::downloads {

namespace {

std::string withoutUserInfo(const std::string& authority) {
    const auto at = authority.rfind('@');
    return at == std::string::npos ? authority : authority.substr(at + 1);
}

std::string mergePaths(const UrlReference::Components& base, const std::string& path) {
    if (base.hasAuthority && base.path.empty()) return "/" + path;
    const auto slash = base.path.rfind('/');
    if (slash == std::string::npos) return path;
    return base.path.substr(0, slash + 1) + path;
}

std::string compose(const UrlReference::Components& parts) {
    std::string text;
    if (parts.hasScheme) text += parts.scheme + ":";
    if (parts.hasAuthority) text += "//" + parts.authority;
    text += parts.path;
    if (parts.hasQuery) text += "?" + parts.query;
    if (parts.hasFragment) text += "#" + parts.fragment;
    return text;
}

// The removal of "." and ".." that resolution asks for. Unlike the normalisation of Url it keeps
// empty segments, as a player does, so that "/a//../b" gives "/a/b" and not "/b".
std::string removeDotSegments(const std::string& path) {
    std::string input = path;
    std::string output;
    while (!input.empty()) {
        if (input.compare(0, 3, "../") == 0) {
            input.erase(0, 3);
        } else if (input.compare(0, 2, "./") == 0) {
            input.erase(0, 2);
        } else if (input.compare(0, 3, "/./") == 0) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.compare(0, 4, "/../") == 0 || input == "/..") {
            input = input.size() == 3 ? "/" : input.substr(3);
            const auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            const auto next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

}  // namespace

UrlReference::Components UrlReference::split(const std::string& reference) {
    Components parts;
    std::string::size_type position = 0;
    const auto schemeEnd = reference.find_first_of(":/?#");
    if (schemeEnd != std::string::npos && schemeEnd > 0 && reference[schemeEnd] == ':') {
        parts.hasScheme = true;
        parts.scheme = reference.substr(0, schemeEnd);
        position = schemeEnd + 1;
    }
    if (reference.compare(position, 2, "//") == 0) {
        const auto authorityEnd = reference.find_first_of("/?#", position + 2);
        parts.hasAuthority = true;
        parts.authority = reference.substr(
            position + 2, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - position - 2);
        position = authorityEnd == std::string::npos ? reference.size() : authorityEnd;
    }
    const auto pathEnd = reference.find_first_of("?#", position);
    parts.path = reference.substr(position, pathEnd == std::string::npos ? std::string::npos : pathEnd - position);
    position = pathEnd == std::string::npos ? reference.size() : pathEnd;
    if (position < reference.size() && reference[position] == '?') {
        const auto queryEnd = reference.find('#', position);
        parts.hasQuery = true;
        parts.query =
            reference.substr(position + 1, queryEnd == std::string::npos ? std::string::npos : queryEnd - position - 1);
        position = queryEnd == std::string::npos ? reference.size() : queryEnd;
    }
    if (position < reference.size() && reference[position] == '#') {
        parts.hasFragment = true;
        parts.fragment = reference.substr(position + 1);
    }
    return parts;
}

std::string UrlReference::resolve(const std::string& base, const std::string& reference) {
    auto baseParts = split(base);
    baseParts.authority = withoutUserInfo(baseParts.authority);
    const auto ref = split(reference);

    Components target;
    if (ref.hasScheme) {
        target = ref;
        target.path = removeDotSegments(ref.path);
    } else {
        target.hasScheme = baseParts.hasScheme;
        target.scheme = baseParts.scheme;
        if (ref.hasAuthority) {
            target.hasAuthority = true;
            target.authority = ref.authority;
            target.path = removeDotSegments(ref.path);
        } else {
            target.hasAuthority = baseParts.hasAuthority;
            target.authority = baseParts.authority;
            if (ref.path.empty()) {
                target.path = baseParts.path;
            } else if (ref.path[0] == '/') {
                target.path = removeDotSegments(ref.path);
            } else {
                target.path = removeDotSegments(mergePaths(baseParts, ref.path));
            }
        }
        target.hasQuery = ref.hasQuery;
        target.query = ref.query;
        target.hasFragment = ref.hasFragment;
        target.fragment = ref.fragment;
    }
    return compose(target);
}

std::string UrlReference::requestTarget(const std::string& absolute) {
    const auto parts = split(absolute);
    std::string target = parts.path.empty() ? "/" : parts.path;
    if (parts.hasQuery) target += "?" + parts.query;
    return target;
}

std::string UrlReference::origin(const std::string& absolute) {
    const auto parts = split(absolute);
    return parts.scheme + "://" + withoutUserInfo(parts.authority);
}

}  // namespace yv::core::downloads
