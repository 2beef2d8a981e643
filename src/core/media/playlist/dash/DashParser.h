#pragma once

/// Turns MPD text into the element model and an element model back into MPD text.
///
/// Stateless; make a temporary one per call, on any thread. Reading refuses, with a YVException
/// after an ERROR line of the same text, text that is not XML, that nests elements more than 256
/// levels deep or gives one element more than 256 attributes (which the XML library would take
/// minutes over), or whose elements lack a required attribute; no partial model is left. Writing
/// only reads the tree and refuses a tree that breaks a writer's rules.

#include <string>

#include "core/media/playlist/dash/DashMpdElement.h"

namespace yv::core::media::playlist::dash {

class DashParser {
public:
    /// The deepest element nesting that a manifest may have.
    static constexpr int MaxNestingDepth = 256;
    /// The most attributes that one element of a manifest may have.
    static constexpr int MaxAttributes = 256;

    DashMpdElement::Ptr createMpd(const std::string& text);
    std::string createXml(DashMpdElement::Ptr mpd);
};

}  // namespace yv::core::media::playlist::dash
