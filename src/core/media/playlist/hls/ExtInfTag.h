#pragma once

/// One media segment: an "#EXTINF" line with its duration and title, the tag lines that stood between
/// it and its chunk path (a byte range, a discontinuity, a date), and the chunk path.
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
    /// The duration as the line wrote it, which is written back while the duration is what it reads
    /// as: a float holds no more than about seven digits, and 10.49999 written as 10.5 would round
    /// above a target duration of 10.
    std::string getDurationText();
    void setDurationText(std::string text);
    /// What follows the duration's comma, written back after it.
    std::string getTitle();
    void setTitle(std::string text);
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
    std::string durationText;
    std::string title;
    std::vector<Tag::Ptr> tagsBeforeUri;
};

}  // namespace yv::core::media::playlist::hls
