#pragma once

/// What a media playlist says of one segment besides its path and duration, as read, so that the
/// playlist rebuilt from its chunks gives a reader the same segment: the EXTINF tag (the duration's
/// text, the title), the keys and the initialization section in effect, the byte range with its offset
/// made explicit, and the tags that stand with this segment alone (a discontinuity, a gap, a date).
///
/// Made by HLSMediaTrack::parseChunks and shared, never changed, by the chunk that holds it. The tags
/// are shared with the playlist's tag list. Not synchronised.

#include <memory>
#include <vector>

#include "core/media/playlist/hls/ExtInfTag.h"
#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

struct SegmentTags {
    using Ptr = std::shared_ptr<const SegmentTags>;

    std::shared_ptr<ExtInfTag> segment;
    /// The EXT-X-KEY tags in effect, one per key format; a single key of the method NONE when the
    /// segment is in the clear after a key, none when no key came before it.
    std::vector<Tag::Ptr> keys;
    /// EXT-X-MAP in effect, or null; and the keys in effect where it stood, which its section is
    /// decrypted with.
    Tag::Ptr map;
    std::vector<Tag::Ptr> mapKeys;
    /// EXT-X-BITRATE in effect, or null.
    Tag::Ptr bitrate;
    /// EXT-X-BYTERANGE with length and offset, or as read when the offset cannot be known; or null.
    Tag::Ptr byteRange;
    /// The other tags of this segment alone, those before its EXTINF line and those between that and
    /// its URI, each written back where it stood.
    std::vector<Tag::Ptr> before;
    std::vector<Tag::Ptr> between;
};

}  // namespace yv::core::media::playlist::hls
