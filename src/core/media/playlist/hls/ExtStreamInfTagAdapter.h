#pragma once

/// Reads and writes a variant stream: the "#EXT-X-STREAM-INF" line, the tag lines under it, and the URL line.
///
/// Stateless; created into a shared pointer of its own type or used as a local object. Nothing here
/// throws or logs; a number that holds no digits reads as 0.

#include <string>
#include <vector>

#include "core/media/playlist/hls/ExtStreamInfTag.h"
#include "core/media/playlist/hls/TagAdapter.h"

namespace yv::core::media::playlist::hls {

class ExtStreamInfTagAdapter final : public TagAdapter {
public:
    ExtStreamInfTagAdapter();
    ~ExtStreamInfTagAdapter();

    /// Consumes the tag line and, when a URL follows, the lines through it.
    Tag::Ptr tryAdapt(std::vector<std::string>& lines) override;
    /// The tag line with PROGRAM-ID and BANDWIDTH (each when read or set, that is not -1) and RESOLUTION
    /// (when both sides are set), the tags before the URL, and the URL (also when empty); none for
    /// another kind of tag.
    std::vector<std::string> composeLines(Tag::Ptr tag) override;
    Tag::Ptr createTag() override;

    void SetBandwidth(ExtStreamInfTag& tag);
    void SetResolution(ExtStreamInfTag& tag);
    void SetProgramId(ExtStreamInfTag& tag);
    /// Replaces the value of the first attribute with that key, or appends it unquoted. Throws
    /// YVException for a null tag.
    void AddOrUpdateAttribute(Tag::Ptr tag, std::string key, std::string value);
};

}  // namespace yv::core::media::playlist::hls
