#pragma once

/// Brings a parsed MPD document to the names that the element adapters read, so that an element is
/// known by its namespace and local name, whatever prefix the manifest gives it.
///
/// An element in the DASH namespace (in either letter case, as manifests write it) or in none is
/// renamed to its local name; an element of any other namespace gets a name that holds a ':' or a
/// '{', which no DASH element has, so that it is never taken for one. Remote elements are never
/// dropped unseen: an element whose xlink:href is urn:mpeg:dash:resolve-to-zero:2013 is removed, as
/// it stands for nothing, and any other xlink:href refuses the manifest, as the reader does not
/// fetch what it names. Stateless; safe on any thread for a document that only the caller holds.
/// The document's nesting must already be bounded, as the walk takes one stack frame per level.

#include <tinyxml.h>

namespace yv::core::media::playlist::dash {

class DashXmlNames {
public:
    static constexpr const char* DashNamespace = "urn:mpeg:dash:schema:mpd:2011";
    static constexpr const char* XlinkNamespace = "http://www.w3.org/1999/xlink";
    static constexpr const char* ResolveToZero = "urn:mpeg:dash:resolve-to-zero:2013";

    /// Renames the root and every element below it, and removes the elements that resolve to
    /// nothing. Throws YVException, after an ERROR line with the same text, for a remote element,
    /// the root one included, and for a root that resolves to nothing.
    static void normalise(TiXmlElement& root);
};

}  // namespace yv::core::media::playlist::dash
