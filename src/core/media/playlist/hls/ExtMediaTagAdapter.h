#pragma once

/// Reads and writes a rendition: the "#EXT-X-MEDIA:" line.
///
/// Stateless; created into a shared pointer of its own type or used as a local object. Nothing here
/// throws or logs. Every comparison of a value is exact and case-sensitive.

#include <string>
#include <vector>

#include "core/media/playlist/hls/ExtMediaTag.h"
#include "core/media/playlist/hls/TagAdapter.h"

namespace yv::core::media::playlist::hls {

class ExtMediaTagAdapter final : public TagAdapter {
public:
    ExtMediaTagAdapter();
    ~ExtMediaTagAdapter();

    Tag::Ptr tryAdapt(std::vector<std::string>& lines) override;
    /// One line; none for another kind of tag. AUTOSELECT, DEFAULT and URI are written only when read,
    /// or when set to YES or to a URI.
    std::vector<std::string> composeLines(Tag::Ptr tag) override;
    Tag::Ptr createTag() override;

    void fillAutoSelectIfExists(ExtMediaTag& tag);
    void fillDefaultIfExists(ExtMediaTag& tag);
    void fillGroupIdIfExists(ExtMediaTag& tag);
    void fillLanguageIfExists(ExtMediaTag& tag);
    void fillMediaTypeIfExists(ExtMediaTag& tag);
    void fillNameIfExists(ExtMediaTag& tag);
    void fillURIIfExists(ExtMediaTag& tag);
    /// Replaces the value of the first attribute with that key, which keeps its place and its
    /// quoting, or appends a new attribute quoted as isLiteral says. Throws YVException for a null tag.
    void AddOrUpdateAttribute(Tag::Ptr tag, std::string key, std::string value, bool isLiteral);
};

}  // namespace yv::core::media::playlist::hls
