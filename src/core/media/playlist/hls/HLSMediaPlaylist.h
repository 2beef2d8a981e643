#pragma once

/// The playlist of an HLS master playlist: one HLSMediaTrack for every variant stream
/// (EXT-X-STREAM-INF) and every rendition (EXT-X-MEDIA), in the order of their tags, and the tags
/// themselves, so that makeM3u8 writes the playlist back.
///
/// Every track of the list is an HLSMediaTrack that keeps the tag it came from. addTrack refuses any
/// other track with YVException and changes nothing. Created straight into a shared pointer of its
/// own type. Not synchronised: one thread at a time.

#include <string>
#include <vector>

#include "core/media/playlist/MediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class HLSMediaPlaylist final : public MediaPlaylist {
public:
    /// Throws YVException when the text yields no tag.
    explicit HLSMediaPlaylist(const std::string& text);

    std::vector<MediaTrack::Ptr>& getTracks() override;
    /// Appends the track, then rebuilds the tags from all tracks.
    void addTrack(MediaTrack::Ptr track);
    /// EXTM3U, a rendition tag for every track that is not video, then a variant tag for every video track.
    void makeTags();
    /// The text of the current tags.
    std::string makeM3u8();

    /// Null when the tag is no variant tag.
    MediaTrack::Ptr createTrackFromExtInfStreamTag(Tag::Ptr tag);
    /// Null when the tag is no rendition tag.
    MediaTrack::Ptr createTrackFromExtMediaTag(Tag::Ptr tag);
    /// A new rendition tag, which also becomes the track's tag. It keeps the attributes of the
    /// rendition tag that the track had which no field of the track gives.
    Tag::Ptr createAndPopulateExtMediaTag(HLSMediaTrack& track);
    /// A new variant tag, which also becomes the track's tag. It keeps the attributes, and the tags
    /// before the URL, of the variant tag that the track had which no field of the track gives.
    Tag::Ptr createAndPopulateExtStreamInfTag(HLSMediaTrack& track);

private:
    std::vector<MediaTrack::Ptr> tracks;
    std::vector<Tag::Ptr> tags;
};

}  // namespace yv::core::media::playlist::hls
