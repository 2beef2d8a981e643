#pragma once

/// One media segment: an "#EXTINF" line with its duration, the tag lines that stood between it and
/// its chunk path (a byte range, a discontinuity, a date), and the chunk path.
///
/// Held through Tag::Ptr like every tag; the getters return copies. Not synchronised.

#include <string>
#include <utility>
#include <vector>

#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class ExtInfTag : public Tag {
public:
    ExtInfTag();
    ~ExtInfTag() override;

    std::string getChunkPath();
    void setChunkPath(std::string path);
    float getDuration();
    void setDuration(float seconds);
    /// (length, offset) within the file at the chunk path. Kept for the tag alone: the byte range
    /// line itself is among the tags before the URI, and that is what is written.
    void setByteRange(std::pair<int, int> range);

    /// The tags written between the EXTINF line and the chunk path, in line order.
    std::vector<Tag::Ptr> getTagsBeforeUri();
    void setTagsBeforeUri(std::vector<Tag::Ptr> tags);

private:
    std::string chunkPath;
    std::pair<int, int> byteRange{0, 0};
    float duration = -1.0f;
    std::vector<Tag::Ptr> tagsBeforeUri;
};

}  // namespace yv::core::media::playlist::hls
