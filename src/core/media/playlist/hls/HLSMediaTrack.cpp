#include "core/media/playlist/hls/HLSMediaTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <typeinfo>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/EntryLines.h"
#include "core/media/playlist/hls/ExtInfTag.h"
#include "core/media/playlist/hls/ExtInfTagAdapter.h"
#include "core/media/playlist/hls/ExtKeyTag.h"
#include "core/media/playlist/hls/ExtKeyTagAdapter.h"
#include "core/media/playlist/hls/HLSMediaChunk.h"
#include "core/media/playlist/hls/HLSParser.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::hls {

namespace {

const char* const MediaSequenceTag = "EXT-X-MEDIA-SEQUENCE";
const char* const NoEncryption = "NONE";

// Truncates toward zero; a number beyond int stops at its end instead of overflowing the conversion.
int truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

Tag::Ptr plainTag(const char* name, const std::string& value = std::string()) {
    auto tag = std::make_shared<Tag>();
    tag->setTagName(name);
    tag->setSingleValue(value);
    return tag;
}

const char* const KeyTag = "EXT-X-KEY";
const char* const MapTag = "EXT-X-MAP";
const char* const ByteRangeTag = "EXT-X-BYTERANGE";
const char* const VersionTag = "EXT-X-VERSION";
const char* const IdentityKeyFormat = "identity";

// The tags that makeTags writes from the fields.
const char* const BuiltTags[] = {"EXTM3U", VersionTag, "EXT-X-TARGETDURATION", MediaSequenceTag, "EXT-X-ENDLIST"};
// The tags of the whole playlist, wherever they stand; a rebuild keeps them before the segments.
const char* const PlaylistTags[] = {"EXT-X-DEFINE",        "EXT-X-PLAYLIST-TYPE",        "EXT-X-DISCONTINUITY-SEQUENCE",
                                    "EXT-X-I-FRAMES-ONLY", "EXT-X-INDEPENDENT-SEGMENTS", "EXT-X-START",
                                    "EXT-X-PART-INF",      "EXT-X-SERVER-CONTROL",       "EXT-X-ALLOW-CACHE",
                                    "EXT-X-SKIP",          "EXT-X-RENDITION-REPORT"};

// The versions that a playlist's tags need (RFC 8216, section 7).
constexpr int VersionOfIv = 2;
constexpr int VersionOfDecimalDuration = 3;
constexpr int VersionOfByteRange = 4;
constexpr int VersionOfKeyFormat = 5;
constexpr int VersionOfMapInIFramePlaylist = 5;
constexpr int VersionOfMap = 6;
constexpr int VersionOfVariables = 8;

template <size_t N>
bool isOneOf(const std::string& name, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* known) { return name == known; });
}

// What a tag does for the segments after it.
enum class Role { Built, Playlist, Key, Map, Bitrate, ByteRange, Segment };

// A tag read between an EXTINF line and its URI was read by the key reader or the generic one. Moved
// in front of the EXTINF line, it would first be offered to the readers before those, which know
// their lines by the text they hold anywhere, and read as another tag; such a tag stays where it was.
bool readsAlikeBeforeTheSegment(const Tag::Ptr& tag) {
    const bool key = std::dynamic_pointer_cast<ExtKeyTag>(tag) != nullptr;
    const std::string line =
        key ? ExtKeyTagAdapter().composeLines(tag).front() : TagAdapter().composeLines(tag).front();
    for (const char* text : {"#EXT-X-MEDIA:", "#EXT-X-STREAM-INF", "#EXTINF"}) {
        if (TagAdapter::holds(line, text)) return false;
    }
    return key || !TagAdapter::holds(line, "#EXT-X-KEY");
}

Role roleOf(const Tag::Ptr& tag, bool between) {
    if (between && !readsAlikeBeforeTheSegment(tag)) return Role::Segment;
    if (std::dynamic_pointer_cast<ExtKeyTag>(tag)) return Role::Key;
    // A rendition or variant line in a media playlist means nothing to a reader of segments; it is
    // kept where it stood.
    const Tag& plain = *tag;
    if (typeid(plain) != typeid(Tag)) return Role::Segment;
    const std::string name = tag->getTagName();
    if (between && isOneOf(name, BuiltTags)) return Role::Segment;
    if (isOneOf(name, BuiltTags)) return Role::Built;
    if (isOneOf(name, PlaylistTags)) return Role::Playlist;
    if (name == MapTag) return Role::Map;
    if (name == "EXT-X-BITRATE") return Role::Bitrate;
    if (name == ByteRangeTag) return Role::ByteRange;
    return Role::Segment;
}

// Every tag of the list and those between each EXTINF line and its URI, in line order.
template <typename Visit>
void forEachTag(const std::vector<Tag::Ptr>& tags, Visit visit) {
    for (const auto& tag : tags) {
        if (auto segment = std::dynamic_pointer_cast<ExtInfTag>(tag)) {
            for (const auto& inner : segment->getTagsBeforeUri()) visit(inner, true);
        } else {
            visit(tag, false);
        }
    }
}

std::string attributeOf(const Tag::Ptr& tag, const char* key) {
    auto attribute = tag->findAttributeByName(key);
    return attribute ? attribute->getValue() : std::string();
}

bool isNoEncryption(const Tag::Ptr& tag) {
    auto key = std::dynamic_pointer_cast<ExtKeyTag>(tag);
    return key && key->getMethod() == NoEncryption;
}

std::string keyFormatOf(const Tag::Ptr& tag) {
    const std::string format = attributeOf(tag, "KEYFORMAT");
    return format.empty() ? IdentityKeyFormat : format;
}

// A key applies until the next key of its key format; one of the method NONE ends them all.
void applyKey(std::vector<Tag::Ptr>& keys, const Tag::Ptr& key) {
    if (isNoEncryption(key)) {
        keys = {key};
        return;
    }
    const std::string format = keyFormatOf(key);
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const Tag::Ptr& k) { return isNoEncryption(k) || keyFormatOf(k) == format; }),
               keys.end());
    keys.push_back(key);
}

// A decimal-integer of RFC 8216: digits only, up to 2^64-1.
bool readDecimal(const std::string& text, unsigned long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = 0;
    for (char c : text) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (std::numeric_limits<unsigned long long>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// Where the previous segment's sub-range ended, which a range without an offset continues.
struct RangeEnd {
    bool known = false;
    std::string uri;
    unsigned long long end = 0;
};

// The segment's byte range with its offset written out, so that it means the same bytes whichever
// segment comes before it in a rebuild: a range without one begins after the previous segment's
// sub-range of the same resource (RFC 8216, section 4.3.2.2). A range whose offset cannot be known is
// kept as read.
Tag::Ptr explicitRange(const Tag::Ptr& range, const std::string& uri, RangeEnd& previous) {
    if (!range) {
        previous.known = false;
        return nullptr;
    }
    const std::string value = utils::withoutBlanksAround(range->getSingleValue());
    const auto at = value.find('@');
    unsigned long long length = 0;
    unsigned long long offset = 0;
    bool known = readDecimal(value.substr(0, at), length);
    if (known && at != std::string::npos) {
        known = readDecimal(value.substr(at + 1), offset);
    } else if (known) {
        known = previous.known && previous.uri == uri;
        offset = previous.end;
    }
    if (!known || length > std::numeric_limits<unsigned long long>::max() - offset) {
        previous.known = false;
        return range;
    }
    previous = {true, uri, offset + length};
    return plainTag(ByteRangeTag,
                    utils::toString<unsigned long long>(length) + "@" + utils::toString<unsigned long long>(offset));
}

double decimalOf(const std::string& text) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0;
    stream >> value;
    return value;
}

// The tags of the list that are there: an application may hand a chunk tags of its own making.
std::vector<Tag::Ptr> present(const std::vector<Tag::Ptr>& tags) {
    std::vector<Tag::Ptr> kept;
    for (const auto& tag : tags) {
        if (tag) kept.push_back(tag);
    }
    return kept;
}

std::string plainLine(const Tag::Ptr& tag) {
    return TagAdapter().composeLines(tag).front();
}

std::string keyLine(const Tag::Ptr& key) {
    const auto lines = ExtKeyTagAdapter().composeLines(key);
    return lines.empty() ? plainLine(key) : lines.front();
}

// Writes the segments' keys, initialization sections and bitrates only where they change, so that each
// segment is read with the ones that applied to it.
class SegmentWriter {
public:
    explicit SegmentWriter(std::vector<Tag::Ptr>& tags) : out(tags) {}

    void setKeys(const std::vector<Tag::Ptr>& keys) {
        std::vector<std::string> lines;
        for (const auto& key : keys) lines.push_back(keyLine(key));
        if (lines == keyLines) return;
        // Only the method NONE ends a key whose format the new keys do not replace.
        const bool clears = !keys.empty() && isNoEncryption(keys.front());
        const bool replacesAll = std::all_of(keyFormats.begin(), keyFormats.end(), [&](const std::string& format) {
            return std::any_of(keys.begin(), keys.end(), [&](const Tag::Ptr& k) { return keyFormatOf(k) == format; });
        });
        const bool ends = !clears && !replacesAll;
        if (ends) out.push_back(noEncryption());
        for (size_t i = 0; i < keys.size(); ++i) {
            // A key still in effect need not be written again, unless NONE has just ended it.
            if (ends || std::find(keyLines.begin(), keyLines.end(), lines[i]) == keyLines.end()) out.push_back(keys[i]);
        }
        keyLines = std::move(lines);
        keyFormats.clear();
        for (const auto& key : keys) {
            if (!isNoEncryption(key)) keyFormats.push_back(keyFormatOf(key));
        }
    }

    // A map's section is decrypted with the keys in effect where the map stands.
    void setMap(const Tag::Ptr& map, const std::vector<Tag::Ptr>& keys) {
        if (!map || plainLine(map) == mapLine) return;
        setKeys(keys);
        out.push_back(map);
        mapLine = plainLine(map);
    }

    void setBitrate(const Tag::Ptr& bitrate) {
        if (!bitrate || plainLine(bitrate) == bitrateLine) return;
        out.push_back(bitrate);
        bitrateLine = plainLine(bitrate);
    }

    void add(const Tag::Ptr& tag) { out.push_back(tag); }

private:
    static Tag::Ptr noEncryption() {
        auto key = std::make_shared<ExtKeyTag>();
        key->setTagName(KeyTag);
        key->setMethod(NoEncryption);
        return key;
    }

    std::vector<Tag::Ptr>& out;
    std::vector<std::string> keyLines;
    std::vector<std::string> keyFormats;
    std::string mapLine;
    std::string bitrateLine;
};

}  // namespace

HLSMediaTrack::HLSMediaTrack(std::string trackId) : id(std::move(trackId)) {}

HLSMediaTrack::~HLSMediaTrack() = default;

const std::string& HLSMediaTrack::getUrl() {
    return url;
}

MediaTrackType HLSMediaTrack::getType() {
    return type;
}

std::vector<MediaChunk::Ptr>& HLSMediaTrack::getChunks() {
    return chunks;
}

std::pair<int, int> HLSMediaTrack::getResolution() {
    return resolution;
}

const std::string& HLSMediaTrack::getId() {
    return id;
}

const std::string& HLSMediaTrack::getName() {
    return name;
}

const std::string& HLSMediaTrack::getLanguage() {
    return language;
}

int HLSMediaTrack::getBitrate() {
    return bitrate;
}

void HLSMediaTrack::parseChunks(std::string text) {
    extractTags(text);
    handleTargetDurationTag();
    handleExtInfTags();
    handleExtKeyTags();
    handleMediaSequenceTag();
    handlePlaylistTags();
}

void HLSMediaTrack::extractTags(const std::string& text) {
    hlsTags = HLSParser().parse(text);
    if (hlsTags.empty()) {
        YV_LOG_ERROR(this, "Failed to parse playlist! %s", url.c_str());
        throw YVException("Failed to parse playlist!");
    }
}

void HLSMediaTrack::handleTargetDurationTag() {
    for (auto& tag : hlsTags) {
        if (tag->getTagName() == "EXT-X-TARGETDURATION") {
            targetDuration = truncateToInt(utils::stringToType<float>(tag->getSingleValue()));
        }
    }
}

// A segment's tags come in any order before its URI (RFC 8216, section 4.3.2); a key, an
// initialization section and a bitrate apply from where they stand until the next one.
void HLSMediaTrack::handleExtInfTags() {
    std::vector<Tag::Ptr> keys;
    std::vector<Tag::Ptr> mapKeys;
    Tag::Ptr map;
    Tag::Ptr bitrate;
    Tag::Ptr range;
    RangeEnd previousRange;
    std::vector<Tag::Ptr> before;
    auto take = [&](const Tag::Ptr& tag, bool between, std::vector<Tag::Ptr>& own) {
        switch (roleOf(tag, between)) {
            case Role::Key:
                applyKey(keys, tag);
                break;
            case Role::Map:
                map = tag;
                mapKeys = keys;
                break;
            case Role::Bitrate:
                bitrate = tag;
                break;
            case Role::ByteRange:
                range = tag;
                break;
            case Role::Segment:
                own.push_back(tag);
                break;
            case Role::Built:
            case Role::Playlist:
                break;
        }
    };
    for (auto& tag : hlsTags) {
        auto segment = std::dynamic_pointer_cast<ExtInfTag>(tag);
        if (!segment) {
            take(tag, false, before);
            continue;
        }
        auto tags = std::make_shared<SegmentTags>();
        tags->segment = segment;
        tags->before = std::move(before);
        before.clear();
        for (auto& inner : segment->getTagsBeforeUri()) take(inner, true, tags->between);
        tags->keys = keys;
        tags->map = map;
        tags->mapKeys = mapKeys;
        tags->bitrate = bitrate;
        tags->byteRange = explicitRange(range, segment->getChunkPath(), previousRange);
        range = nullptr;
        chunks.push_back(std::make_shared<HLSMediaChunk>(segment->getChunkPath(), segment->getDuration(), tags));
    }
}

void HLSMediaTrack::handleExtKeyTags() {
    forEachTag(hlsTags, [&](const Tag::Ptr& tag, bool) {
        if (auto key = std::dynamic_pointer_cast<ExtKeyTag>(tag)) {
            encryptionKeyUri = key->getUri();
            encryptionKeyMethod = key->getMethod();
            readKeyTag = key;
        }
    });
}

void HLSMediaTrack::handlePlaylistTags() {
    std::vector<Tag::Ptr> found;
    forEachTag(hlsTags, [&](const Tag::Ptr& tag, bool between) {
        const Role role = roleOf(tag, between);
        if (role == Role::Playlist) found.push_back(tag);
        if (role == Role::Built && tag->getTagName() == VersionTag) version = tag->getSingleValue();
    });
    if (!found.empty()) playlistTags = std::move(found);
}

void HLSMediaTrack::handleMediaSequenceTag() {
    for (auto& tag : hlsTags) {
        // A line that also holds "#EXTINF" or another typed tag's text was read as that tag, and is only
        // that: read as the sequence too, its text would be written back as one and be read as that
        // tag again.
        if (roleOf(tag, false) == Role::Built && tag->getTagName() == MediaSequenceTag &&
            !tag->getSingleValue().empty()) {
            mediaSequence = tag->getSingleValue();
        }
    }
}

void HLSMediaTrack::makeTags() {
    const std::vector<Tag::Ptr> segments = makeSegmentTags();
    hlsTags.clear();
    addM3u8Tag();
    addVersionTag(segments);
    addTargetDurationTag();
    addMediaSequenceTag();
    hlsTags.insert(hlsTags.end(), playlistTags.begin(), playlistTags.end());
    addEncryptionKeyTag();
    hlsTags.insert(hlsTags.end(), segments.begin(), segments.end());
    addEndListTag();
}

std::vector<Tag::Ptr> HLSMediaTrack::makeSegmentTags() {
    const Tag::Ptr trackKey = trackKeyTag();
    const std::vector<Tag::Ptr> trackKeys = trackKey ? std::vector<Tag::Ptr>{trackKey} : std::vector<Tag::Ptr>{};
    // The keys read stand while the track's key is the one read last; one set in its place is the
    // key of every segment, as it was before segments kept their own.
    const bool keysAsRead =
        readKeyTag ? encryptionKeyUri == std::static_pointer_cast<ExtKeyTag>(readKeyTag)->getUri() &&
                         encryptionKeyMethod == std::static_pointer_cast<ExtKeyTag>(readKeyTag)->getMethod()
                   : encryptionKeyUri.empty() && encryptionKeyMethod.empty();
    std::vector<Tag::Ptr> segments;
    SegmentWriter writer(segments);
    for (auto& chunk : chunks) {
        // A missing chunk, which only an application can put into the list, names no segment.
        if (!chunk) continue;
        auto hlsChunk = std::dynamic_pointer_cast<HLSMediaChunk>(chunk);
        const SegmentTags::Ptr read = hlsChunk ? hlsChunk->getSegmentTags() : nullptr;
        const bool ownKeys = read && keysAsRead;
        // A section read in the clear stays so under a key set on the track.
        if (read) {
            writer.setMap(read->map, ownKeys || present(read->mapKeys).empty() ? present(read->mapKeys) : trackKeys);
        }
        writer.setKeys(ownKeys ? present(read->keys) : trackKeys);

        auto segment = std::make_shared<ExtInfTag>();
        segment->setTagName("EXTINF");
        segment->setChunkPath(chunk->getUrl());
        segment->setDuration(chunk->getDuration());
        if (read) {
            writer.setBitrate(read->bitrate);
            for (const auto& tag : present(read->before)) writer.add(tag);
            if (read->segment) {
                segment->setDurationText(read->segment->getDurationText());
                segment->setTitle(read->segment->getTitle());
            }
            std::vector<Tag::Ptr> between;
            if (read->byteRange) between.push_back(read->byteRange);
            for (const auto& tag : present(read->between)) between.push_back(tag);
            // Tags between an EXTINF line and a line that is no URI would be read as the next segment's.
            if (EntryLines::isUriLine(chunk->getUrl())) {
                segment->setTagsBeforeUri(between);
            } else {
                for (const auto& tag : between) writer.add(tag);
            }
        }
        writer.add(segment);
    }
    return segments;
}

void HLSMediaTrack::addM3u8Tag() {
    hlsTags.push_back(plainTag("EXTM3U"));
}

void HLSMediaTrack::addVersionTag(const std::vector<Tag::Ptr>& segments) {
    int needed = 1;
    const bool iFramesOnly = std::any_of(playlistTags.begin(), playlistTags.end(), [](const Tag::Ptr& tag) {
        return tag->getTagName() == "EXT-X-I-FRAMES-ONLY";
    });
    auto need = [&](const Tag::Ptr& tag) {
        const std::string name = tag->getTagName();
        int version = 1;
        if (std::dynamic_pointer_cast<ExtKeyTag>(tag)) {
            if (tag->findAttributeByName("IV")) version = VersionOfIv;
            if (tag->findAttributeByName("KEYFORMAT") || tag->findAttributeByName("KEYFORMATVERSIONS")) {
                version = VersionOfKeyFormat;
            }
        } else if (auto segment = std::dynamic_pointer_cast<ExtInfTag>(tag)) {
            // The writer sets the duration's text as it writes it.
            ExtInfTagAdapter().composeLines(segment);
            if (segment->getSingleValue().find_first_not_of("0123456789") != std::string::npos) {
                version = VersionOfDecimalDuration;
            }
        } else if (name == ByteRangeTag || name == "EXT-X-I-FRAMES-ONLY") {
            version = VersionOfByteRange;
        } else if (name == MapTag) {
            version = iFramesOnly ? VersionOfMapInIFramePlaylist : VersionOfMap;
        } else if (name == "EXT-X-DEFINE") {
            version = VersionOfVariables;
        }
        needed = std::max(needed, version);
    };
    for (const auto& tag : playlistTags) need(tag);
    if (auto key = trackKeyTag()) need(key);
    forEachTag(segments, [&](const Tag::Ptr& tag, bool) { need(tag); });
    for (const auto& tag : segments) {
        if (std::dynamic_pointer_cast<ExtInfTag>(tag)) need(tag);
    }

    if (!version.empty() && utils::stringToType<int>(version) >= needed) {
        hlsTags.push_back(plainTag(VersionTag, version));
    } else if (needed > 1) {
        hlsTags.push_back(plainTag(VersionTag, utils::toString<int>(needed)));
    } else if (!version.empty()) {
        hlsTags.push_back(plainTag(VersionTag, version));
    }
}

// Without one read or set, the least that every segment's duration allows once rounded to the nearest
// integer (RFC 8216, section 4.3.3.1).
void HLSMediaTrack::addTargetDurationTag() {
    int seconds = targetDuration;
    if (seconds == -1) {
        double longest = 0;
        for (auto& chunk : chunks) {
            if (!chunk) continue;
            double duration = chunk->getDuration();
            auto hlsChunk = std::dynamic_pointer_cast<HLSMediaChunk>(chunk);
            const SegmentTags::Ptr read = hlsChunk ? hlsChunk->getSegmentTags() : nullptr;
            // A float holds fewer digits than the text may have, and the text is what is written.
            if (read && read->segment && read->segment->getDuration() == chunk->getDuration() &&
                !read->segment->getDurationText().empty()) {
                duration = decimalOf(read->segment->getDurationText());
            }
            if (std::isfinite(duration)) longest = std::max(longest, std::floor(duration + 0.5));
        }
        seconds = truncateToInt(static_cast<float>(longest));
    }
    hlsTags.push_back(plainTag("EXT-X-TARGETDURATION", utils::toString<int>(seconds)));
}

// Without the tag a player numbers the chunks from 0, so one that was not there is not written.
void HLSMediaTrack::addMediaSequenceTag() {
    if (!mediaSequence.empty()) hlsTags.push_back(plainTag(MediaSequenceTag, mediaSequence));
}

// With chunks, each segment's keys come with it; a track without any still writes its key.
void HLSMediaTrack::addEncryptionKeyTag() {
    if (std::any_of(chunks.begin(), chunks.end(), [](const MediaChunk::Ptr& chunk) { return chunk != nullptr; }))
        return;
    if (auto key = trackKeyTag()) hlsTags.push_back(key);
}

// The method NONE needs no URI; any other method without one names no key and is left out.
Tag::Ptr HLSMediaTrack::trackKeyTag() {
    if (encryptionKeyMethod.empty() || (encryptionKeyUri.empty() && encryptionKeyMethod != NoEncryption))
        return nullptr;
    auto key = std::make_shared<ExtKeyTag>();
    // The attributes of the key that was read besides its URI and METHOD go with it: an IV decides
    // what every segment decrypts to. A key without encryption has none of them.
    if (readKeyTag && encryptionKeyMethod != NoEncryption) {
        for (auto& attribute : readKeyTag->getAttributes()) {
            if (!attribute || attribute->getKey() == "URI" || attribute->getKey() == "METHOD") continue;
            key->getAttributes().push_back(std::make_shared<Tag::Attribute>(*attribute));
        }
    }
    key->setTagName(KeyTag);
    key->setMethod(encryptionKeyMethod);
    key->setUri(encryptionKeyUri);
    return key;
}

void HLSMediaTrack::addEndListTag() {
    hlsTags.push_back(plainTag("EXT-X-ENDLIST"));
}

std::string HLSMediaTrack::makeM3u8() {
    return HLSParser().compose(hlsTags);
}

void HLSMediaTrack::setUrl(std::string trackUrl) {
    url = std::move(trackUrl);
}

void HLSMediaTrack::setType(MediaTrackType trackType) {
    type = trackType;
}

void HLSMediaTrack::setLanguage(const std::string& trackLanguage) {
    language = trackLanguage;
}

void HLSMediaTrack::setName(const std::string& trackName) {
    name = trackName;
}

void HLSMediaTrack::setResolution(std::pair<int, int> widthAndHeight) {
    resolution = widthAndHeight;
}

void HLSMediaTrack::setChunks(std::vector<MediaChunk::Ptr>& trackChunks) {
    chunks = trackChunks;
}

std::string HLSMediaTrack::getMediaSequence() {
    return mediaSequence;
}

void HLSMediaTrack::setMediaSequence(std::string sequence) {
    mediaSequence = std::move(sequence);
}

int HLSMediaTrack::getTargetDuration() {
    return targetDuration;
}

void HLSMediaTrack::setTargetDuration(int seconds) {
    targetDuration = seconds;
}

void HLSMediaTrack::setBitrate(int bitsPerSecond) {
    bitrate = bitsPerSecond;
}

int HLSMediaTrack::getProgramId() {
    return programId;
}

void HLSMediaTrack::setProgramId(int program) {
    programId = program;
}

bool HLSMediaTrack::getIsDefault() {
    return isDefault;
}

void HLSMediaTrack::setIsDefault(bool value) {
    isDefault = value;
}

bool HLSMediaTrack::getIsAutoSelect() {
    return isAutoSelect;
}

void HLSMediaTrack::setIsAutoSelect(bool value) {
    isAutoSelect = value;
}

bool HLSMediaTrack::getIsForced() {
    return isForced;
}

void HLSMediaTrack::setIsForced(bool value) {
    isForced = value;
}

std::string HLSMediaTrack::getGroupId() {
    return groupId;
}

void HLSMediaTrack::setGroupId(std::string group) {
    groupId = std::move(group);
}

std::string HLSMediaTrack::getSubtitles() {
    return subtitles;
}

void HLSMediaTrack::setSubtitles(std::string subtitlesGroup) {
    subtitles = std::move(subtitlesGroup);
}

const std::string& HLSMediaTrack::getEncryptionKeyUri() const {
    return encryptionKeyUri;
}

void HLSMediaTrack::setEncryptionKeyUri(const std::string& uri) {
    encryptionKeyUri = uri;
}

const std::string& HLSMediaTrack::getEncryptionKeyMethod() const {
    return encryptionKeyMethod;
}

void HLSMediaTrack::setEncryptionKeyMethod(const std::string& method) {
    encryptionKeyMethod = method;
}

std::vector<Tag::Ptr> HLSMediaTrack::getHLSTags() {
    return hlsTags;
}

Tag::Ptr HLSMediaTrack::getTrackTag() {
    return trackTag;
}

void HLSMediaTrack::setTrackTag(Tag::Ptr tag) {
    trackTag = std::move(tag);
}

}  // namespace yv::core::media::playlist::hls
