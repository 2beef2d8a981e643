#pragma once

/// Reads and writes a media segment: the "#EXTINF" line, the tag lines under it, and the chunk path.
///
/// Stateless; created into a shared pointer of its own type or used as a local object. Nothing here
/// throws or logs; a duration that holds no number reads as 0.

#include <string>
#include <vector>

#include "core/media/playlist/hls/TagAdapter.h"

namespace yv::core::media::playlist::hls {

class ExtInfTagAdapter final : public TagAdapter {
public:
    ExtInfTagAdapter();
    ~ExtInfTagAdapter();

    /// Consumes the EXTINF line and, when a chunk path follows, the lines through it.
    Tag::Ptr tryAdapt(std::vector<std::string>& lines) override;
    /// The EXTINF line (the duration as read while it is unchanged, else in the fewest digits that hold
    /// it, and the title), the tags before the URI, and the chunk path (also when empty); none for
    /// another kind of tag.
    std::vector<std::string> composeLines(Tag::Ptr tag) override;
    Tag::Ptr createTag() override;
};

}  // namespace yv::core::media::playlist::hls
