#pragma once

/// Reads and writes the "#EXT-X-KEY" line of a media playlist.
///
/// Stateless; created into a shared pointer of its own type or used as a local object. Nothing here
/// throws or logs.

#include <string>
#include <vector>

#include "core/media/playlist/hls/TagAdapter.h"

namespace yv::core::media::playlist::hls {

class ExtKeyTagAdapter final : public TagAdapter {
public:
    ExtKeyTagAdapter();
    ~ExtKeyTagAdapter();

    Tag::Ptr tryAdapt(std::vector<std::string>& lines) override;
    /// One line with the URI and the METHOD, each when it was read or is set (a URI not read is left out
    /// for the method NONE); none for another kind of tag.
    std::vector<std::string> composeLines(Tag::Ptr tag) override;
    Tag::Ptr createTag() override;

    /// Fills nothing for a null tag or another kind of tag.
    void fillProperties(Tag::Ptr tag);
    /// As ExtMediaTagAdapter's; throws YVException for a null tag.
    void AddOrUpdateAttribute(Tag::Ptr tag, std::string key, std::string value, bool isLiteral);
};

}  // namespace yv::core::media::playlist::hls
