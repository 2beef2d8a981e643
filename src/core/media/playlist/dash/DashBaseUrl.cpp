#include "core/media/playlist/dash/DashBaseUrl.h"

#include <algorithm>

namespace yv::core::media::playlist::dash {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of "scheme:" at the start of the text, or 0 when it has no scheme.
size_t schemeLength(const std::string& text) {
    if (text.empty() || !isLetter(text[0])) return 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') return i + 1;
        if (!(isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return 0;
    }
    return 0;
}

}  // namespace

std::string DashBaseUrl::prefixFor(const std::string& base, const std::string& reference) {
    if (base.empty() || schemeLength(reference) > 0) return "";
    // A reference without a path names the base's own path: with a query of its own in place of the
    // base's, or else with the base's query, and the fragment of the reference at most.
    if (reference.empty() || reference[0] == '#') return base.substr(0, base.find('#'));
    if (reference[0] == '?') return base.substr(0, base.find_first_of("?#"));
    const size_t scheme = schemeLength(base);
    const bool hasAuthority = base.compare(scheme, 2, "//") == 0;
    const size_t pathBegin = hasAuthority ? base.find_first_of("/?#", scheme + 2) : scheme;
    const std::string origin = base.substr(0, pathBegin == std::string::npos ? base.size() : pathBegin);
    if (reference.compare(0, 2, "//") == 0) return base.substr(0, scheme);
    if (!reference.empty() && reference[0] == '/') return hasAuthority ? origin : "";
    if (pathBegin == std::string::npos) return origin + "/";
    const size_t pathEnd = std::min(base.find_first_of("?#", pathBegin), base.size());
    const size_t lastSlash = pathEnd == 0 ? std::string::npos : base.rfind('/', pathEnd - 1);
    // A last segment of "." or ".." names a folder, as removing dot segments turns "a/.." into "".
    const size_t segmentBegin = lastSlash == std::string::npos || lastSlash < pathBegin ? pathBegin : lastSlash + 1;
    const std::string lastSegment = base.substr(segmentBegin, pathEnd - segmentBegin);
    if (lastSegment == "." || lastSegment == "..") return base.substr(0, pathEnd) + "/";
    if (lastSlash == std::string::npos || lastSlash < pathBegin)
        return hasAuthority ? origin + "/" : base.substr(0, scheme);
    return base.substr(0, lastSlash + 1);
}

}  // namespace yv::core::media::playlist::dash
