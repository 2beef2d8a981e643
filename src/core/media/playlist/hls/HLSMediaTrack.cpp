#include "core/media/playlist/hls/HLSMediaTrack.h"

#include <cmath>
#include <limits>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/ExtInfTag.h"
#include "core/media/playlist/hls/ExtKeyTag.h"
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

void HLSMediaTrack::handleExtInfTags() {
    for (auto& tag : hlsTags) {
        if (auto segment = std::dynamic_pointer_cast<ExtInfTag>(tag)) {
            chunks.push_back(std::make_shared<HLSMediaChunk>(segment->getChunkPath(), segment->getDuration()));
        }
    }
}

void HLSMediaTrack::handleExtKeyTags() {
    for (auto& tag : hlsTags) {
        if (auto key = std::dynamic_pointer_cast<ExtKeyTag>(tag)) {
            encryptionKeyUri = key->getUri();
            encryptionKeyMethod = key->getMethod();
            readKeyTag = key;
        }
    }
}

void HLSMediaTrack::handleMediaSequenceTag() {
    for (auto& tag : hlsTags) {
        // A line that also holds "#EXTINF" was read as a segment, and is only that: read as the sequence
        // too, its text would be written back as one and be read as a segment again.
        if (std::dynamic_pointer_cast<ExtInfTag>(tag)) continue;
        if (tag->getTagName() == MediaSequenceTag && !tag->getSingleValue().empty()) {
            mediaSequence = tag->getSingleValue();
        }
    }
}

void HLSMediaTrack::makeTags() {
    hlsTags.clear();
    addM3u8Tag();
    addTargetDurationTag();
    addMediaSequenceTag();
    addEncryptionKeyTag();
    for (auto& chunk : chunks) {
        // A missing chunk, which only an application can put into the list, names no segment.
        if (!chunk) continue;
        auto segment = std::make_shared<ExtInfTag>();
        segment->setTagName("EXTINF");
        segment->setChunkPath(chunk->getUrl());
        segment->setDuration(chunk->getDuration());
        hlsTags.push_back(segment);
    }
    addEndListTag();
}

void HLSMediaTrack::addM3u8Tag() {
    hlsTags.push_back(plainTag("EXTM3U"));
}

void HLSMediaTrack::addTargetDurationTag() {
    hlsTags.push_back(plainTag("EXT-X-TARGETDURATION", utils::toString<int>(targetDuration)));
}

// Without the tag a player numbers the chunks from 0, so one that was not there is not written.
void HLSMediaTrack::addMediaSequenceTag() {
    if (!mediaSequence.empty()) hlsTags.push_back(plainTag(MediaSequenceTag, mediaSequence));
}

// The method NONE needs no URI; any other method without one names no key and is left out.
void HLSMediaTrack::addEncryptionKeyTag() {
    if (encryptionKeyMethod.empty() || (encryptionKeyUri.empty() && encryptionKeyMethod != NoEncryption)) return;
    auto key = std::make_shared<ExtKeyTag>();
    // The attributes of the key that was read besides its URI and METHOD go with it: an IV decides
    // what every segment decrypts to. A key without encryption has none of them.
    if (readKeyTag && encryptionKeyMethod != NoEncryption) {
        for (auto& attribute : readKeyTag->getAttributes()) {
            if (!attribute || attribute->getKey() == "URI" || attribute->getKey() == "METHOD") continue;
            key->getAttributes().push_back(std::make_shared<Tag::Attribute>(*attribute));
        }
    }
    key->setTagName("EXT-X-KEY");
    key->setMethod(encryptionKeyMethod);
    key->setUri(encryptionKeyUri);
    hlsTags.push_back(key);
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
