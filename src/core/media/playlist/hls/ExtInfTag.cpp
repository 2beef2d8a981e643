#include "core/media/playlist/hls/ExtInfTag.h"

namespace yv::core::media::playlist::hls {

ExtInfTag::ExtInfTag() = default;

ExtInfTag::~ExtInfTag() = default;

std::string ExtInfTag::getChunkPath() {
    return chunkPath;
}

void ExtInfTag::setChunkPath(std::string path) {
    chunkPath = std::move(path);
}

float ExtInfTag::getDuration() {
    return duration;
}

void ExtInfTag::setDuration(float seconds) {
    duration = seconds;
}

std::string ExtInfTag::getDurationText() {
    return durationText;
}

void ExtInfTag::setDurationText(std::string text) {
    durationText = std::move(text);
}

std::string ExtInfTag::getTitle() {
    return title;
}

void ExtInfTag::setTitle(std::string text) {
    title = std::move(text);
}

void ExtInfTag::setByteRange(std::pair<int, int> range) {
    byteRange = range;
}

std::vector<Tag::Ptr> ExtInfTag::getTagsBeforeUri() {
    return tagsBeforeUri;
}

void ExtInfTag::setTagsBeforeUri(std::vector<Tag::Ptr> tags) {
    tagsBeforeUri = std::move(tags);
}

}  // namespace yv::core::media::playlist::hls
