#include "core/media/playlist/hls/ExtMediaTag.h"

namespace yv::core::media::playlist::hls {

ExtMediaTag::ExtMediaTag() = default;

ExtMediaTag::~ExtMediaTag() = default;

ExtMediaTag::MediaType ExtMediaTag::getMediaType() {
    return mediaType;
}

void ExtMediaTag::setMediaType(MediaType type) {
    mediaType = type;
}

std::string ExtMediaTag::getGroupId() {
    return groupId;
}

void ExtMediaTag::setGroupId(std::string id) {
    groupId = std::move(id);
}

std::string ExtMediaTag::getLanguage() {
    return language;
}

void ExtMediaTag::setLanguage(std::string mediaLanguage) {
    language = std::move(mediaLanguage);
}

std::string ExtMediaTag::getName() {
    return name;
}

void ExtMediaTag::setName(std::string mediaName) {
    name = std::move(mediaName);
}

std::string ExtMediaTag::getUri() {
    return uri;
}

void ExtMediaTag::setUrl(std::string mediaUri) {
    uri = std::move(mediaUri);
}

bool ExtMediaTag::getAutoSelect() {
    return autoSelect;
}

void ExtMediaTag::setAutoSelect(bool value) {
    autoSelect = value;
}

bool ExtMediaTag::getIsDefault() {
    return isDefault;
}

void ExtMediaTag::setIsDefault(bool value) {
    isDefault = value;
}

void ExtMediaTag::setIsForced(bool value) {
    forced = value;
}

}  // namespace yv::core::media::playlist::hls
