/*
 * Stores what the setters are given and returns it unchecked; a track that is never filled reports
 * kind None, empty texts and lists, bitrate 0 and resolution 0 by 0.
 */
#include "core/media/playlist/SideloadTrack.h"

namespace yv::core::media::playlist {

SideloadTrack::SideloadTrack(std::string trackId) : id(std::move(trackId)) {}

SideloadTrack::~SideloadTrack() = default;

const std::string& SideloadTrack::getUrl() {
    return url;
}

MediaTrackType SideloadTrack::getType() {
    return type;
}

// Gives access to the track's own list, so a caller's changes to it stay in the track.
std::vector<MediaChunk::Ptr>& SideloadTrack::getChunks() {
    return chunks;
}

std::pair<int, int> SideloadTrack::getResolution() {
    return resolution;
}

const std::string& SideloadTrack::getId() {
    return id;
}

const std::string& SideloadTrack::getName() {
    return name;
}

const std::string& SideloadTrack::getLanguage() {
    return language;
}

int SideloadTrack::getBitrate() {
    return bitrate;
}

void SideloadTrack::setUrl(const std::string& value) {
    url = value;
}

void SideloadTrack::setType(MediaTrackType value) {
    type = value;
}

void SideloadTrack::setChunks(std::vector<MediaChunk::Ptr>& value) {
    // Copies the list but shares the chunks: later additions to the caller's list do not show up
    // here.
    chunks = value;
}

void SideloadTrack::setLanguage(const std::string& value) {
    language = value;
}

void SideloadTrack::setName(const std::string& value) {
    name = value;
}

void SideloadTrack::setBitrate(int value) {
    bitrate = value;
}

void SideloadTrack::setResolution(std::pair<int, int> value) {
    resolution = value;
}

}  // namespace yv::core::media::playlist
