#pragma once

/// Turns MPD text into the element model and an element model back into MPD text.
///
/// Stateless; make a temporary one per call, on any thread. Reading refuses, with a YVException
/// after an ERROR line of the same text, text that is not XML, that nests elements more than 256
/// levels deep or gives one element more than 256 attributes (which the XML library would take
/// minutes over), that holds more of anything than the limits below (so that reading a manifest of
/// any size stays within a few hundred megabytes), or whose elements lack a required attribute; no
/// partial model is left. Writing only reads the tree and refuses a tree that breaks a writer's rules.

#include <cstddef>
#include <string>

#include "core/media/playlist/dash/DashMpdElement.h"

namespace yv::core::media::playlist::dash {

class DashParser {
public:
    /// The deepest element nesting that a manifest may have.
    static constexpr int MaxNestingDepth = 256;
    /// The most attributes that one element of a manifest may have.
    static constexpr int MaxAttributes = 256;
    /// The longest manifest text, in bytes, before and after it is brought into UTF-8.
    static constexpr size_t MaxTextBytes = 32u * 1024 * 1024;
    /// The most nodes (elements, texts, comments and the like) and attributes that a manifest may hold.
    static constexpr long MaxNodes = 300000;
    static constexpr long MaxAttributesInAll = 600000;
    /// The most Periods, AdaptationSets and Representations that a manifest may hold; each costs its
    /// model and, for a Representation, a track besides its nodes.
    static constexpr long MaxPeriods = 10000;
    static constexpr long MaxAdaptationSets = 40000;
    static constexpr long MaxRepresentations = 40000;

    DashMpdElement::Ptr createMpd(const std::string& text);
    std::string createXml(DashMpdElement::Ptr mpd);
};

}  // namespace yv::core::media::playlist::dash
