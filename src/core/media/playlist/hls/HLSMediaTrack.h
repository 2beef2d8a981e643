#pragma once

/// The track of one HLS variant stream or rendition, and the holder of that stream's media
/// playlist: parseChunks reads a media playlist into tags and from them into chunks, a target
/// duration and a key; makeTags builds a media playlist's tags from those fields; makeM3u8 writes
/// the current tags.
///
/// The master playlist fills the master-level fields; fetching the media playlist is the caller's
/// business. Created straight into a shared pointer of its own type. Not synchronised: one thread at
/// a time. A failed parseChunks leaves the tag list empty and every other field as it was.

#include <string>
#include <utility>
#include <vector>

#include "core/media/playlist/MediaTrack.h"
#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class HLSMediaTrack final : public MediaTrack {
public:
    explicit HLSMediaTrack(std::string id);
    ~HLSMediaTrack();

    const std::string& getUrl() override;
    MediaTrackType getType() override;
    std::vector<MediaChunk::Ptr>& getChunks() override;
    std::pair<int, int> getResolution() override;
    const std::string& getId() override;
    const std::string& getName() override;
    const std::string& getLanguage() override;
    int getBitrate() override;

    /// Replaces the tag list with the tags of the text and appends its chunks to those already
    /// there, each with what the text says of its segment (keys, initialization section, byte range,
    /// discontinuity, title...). Throws YVException when the text yields no tag.
    void parseChunks(std::string text);
    /// Replaces the tag list with a media playlist built from the chunks, target duration, media
    /// sequence and key. A chunk read from a playlist is written with the tags that applied to it as
    /// read, so that a reader sees the same segments; the tags of the whole playlist read (a variable,
    /// the playlist type...) are kept, and so is its EXT-X-VERSION, else the least the text needs. A
    /// key set on the track in place of the one read last replaces every key read. Without a target
    /// duration read or set, the least that every rounded duration allows is written.
    void makeTags();
    /// The text of the current tag list.
    std::string makeM3u8();

    void setUrl(std::string url);
    void setType(MediaTrackType type);
    void setLanguage(const std::string& language);
    void setName(const std::string& name);
    void setResolution(std::pair<int, int> resolution);
    /// The chunks are shared, not copied.
    void setChunks(std::vector<MediaChunk::Ptr>& chunks);
    int getTargetDuration();
    void setTargetDuration(int seconds);
    /// The number of the first chunk, as EXT-X-MEDIA-SEQUENCE gave it (a decimal integer of up to 64
    /// bits, so text), or empty when none was read or set; AES-128 chunks without an IV of their own
    /// are decrypted with their number.
    std::string getMediaSequence();
    void setMediaSequence(std::string sequence);
    void setBitrate(int bitrate);
    int getProgramId();
    void setProgramId(int programId);
    bool getIsDefault();
    void setIsDefault(bool value);
    bool getIsAutoSelect();
    void setIsAutoSelect(bool value);
    bool getIsForced();
    void setIsForced(bool value);
    std::string getGroupId();
    void setGroupId(std::string groupId);
    std::string getSubtitles();
    void setSubtitles(std::string subtitlesGroup);
    const std::string& getEncryptionKeyUri() const;
    void setEncryptionKeyUri(const std::string& uri);
    const std::string& getEncryptionKeyMethod() const;
    void setEncryptionKeyMethod(const std::string& method);
    /// A copy of the list; the tags themselves are shared.
    std::vector<Tag::Ptr> getHLSTags();
    /// The master playlist's tag of this track.
    Tag::Ptr getTrackTag();
    void setTrackTag(Tag::Ptr tag);

    void extractTags(const std::string& text);
    void handleTargetDurationTag();
    void handleExtInfTags();
    void handleExtKeyTags();
    void handleMediaSequenceTag();
    void handlePlaylistTags();
    void addM3u8Tag();
    /// The version read, else the least that the playlist's tags and these segments need.
    void addVersionTag(const std::vector<Tag::Ptr>& segments);
    void addTargetDurationTag();
    void addMediaSequenceTag();
    void addEncryptionKeyTag();
    void addEndListTag();

private:
    int targetDuration = -1;
    int bitrate = -1;
    int programId = -1;
    bool isDefault = false;
    bool isAutoSelect = false;
    bool isForced = false;
    std::vector<MediaChunk::Ptr> chunks;
    std::string id;
    std::string url;
    std::string groupId;
    std::string language;
    std::string name;
    std::string subtitles;
    std::string encryptionKeyUri;
    std::string encryptionKeyMethod;
    std::string mediaSequence;
    std::pair<int, int> resolution{0, 0};
    MediaTrackType type = MediaTrackType::None;
    std::vector<Tag::Ptr> hlsTags;
    Tag::Ptr trackTag;
    /// The last EXT-X-KEY read, whose further attributes (an IV, a key format) makeTags keeps.
    Tag::Ptr readKeyTag;
    /// The tags of the whole playlist read last that has any, and its EXT-X-VERSION.
    std::vector<Tag::Ptr> playlistTags;
    std::string version;

    /// The key of the track's fields, or null when they name none.
    Tag::Ptr trackKeyTag();
    /// The segments of the chunks with the tags in effect for each.
    std::vector<Tag::Ptr> makeSegmentTags();
};

}  // namespace yv::core::media::playlist::hls
