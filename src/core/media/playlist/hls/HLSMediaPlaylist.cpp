#include "core/media/playlist/hls/HLSMediaPlaylist.h"

#include <algorithm>
#include <initializer_list>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/ExtMediaTag.h"
#include "core/media/playlist/hls/ExtStreamInfTag.h"
#include "core/media/playlist/hls/HLSParser.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::hls {

namespace {

using MediaType = ExtMediaTag::MediaType;

constexpr int NotSet = -1;

// A video rendition is no variant, so its track has no kind: only video tracks are written as variants.
MediaTrackType trackTypeOf(MediaType type) {
    switch (type) {
        case MediaType::Audio:
            return MediaTrackType::Audio;
        case MediaType::Subtitles:
            return MediaTrackType::Subtitle;
        default:
            return MediaTrackType::None;
    }
}

// A track without a kind keeps the media type of the rendition that it was read from.
MediaType mediaTypeOf(HLSMediaTrack& track) {
    switch (track.getType()) {
        case MediaTrackType::Audio:
            return MediaType::Audio;
        case MediaTrackType::Subtitle:
            return MediaType::Subtitles;
        default:
            break;
    }
    auto rendition = std::dynamic_pointer_cast<ExtMediaTag>(track.getTrackTag());
    return rendition ? rendition->getMediaType() : MediaType::None;
}

// Copies of the attributes of the tag that a track was read from, less the keys named: what the track
// does not model (a codec list, an audio group, the channel of closed captions) is written back as
// it was read, and each attribute that it models is written from its field, in its old place.
void copyAttributes(const Tag::Ptr& from, const Tag::Ptr& to, std::initializer_list<const char*> dropped) {
    if (!from) return;
    for (auto& attribute : from->getAttributes()) {
        if (!attribute) continue;
        const std::string key = attribute->getKey();
        if (std::any_of(dropped.begin(), dropped.end(), [&](const char* name) { return key == name; })) continue;
        to->getAttributes().push_back(std::make_shared<Tag::Attribute>(*attribute));
    }
}

// The keys whose field is empty (or -1) are dropped, so that a field cleared is not written from the
// old line either.
const char* droppedIf(bool empty, const char* key) {
    return empty ? key : "";
}

}  // namespace

HLSMediaPlaylist::HLSMediaPlaylist(const std::string& text) {
    YV_LOG_INFO(this, "Starting to populate playlist from m3u8 ...");
    tags = HLSParser().parse(text);
    if (tags.empty()) YV_THROW_LOGGED(this, "Failed to parse playlist!");
    for (auto& tag : tags) {
        auto track = createTrackFromExtInfStreamTag(tag);
        if (!track) track = createTrackFromExtMediaTag(tag);
        if (track) tracks.push_back(track);
    }
}

std::vector<MediaTrack::Ptr>& HLSMediaPlaylist::getTracks() {
    return tracks;
}

void HLSMediaPlaylist::addTrack(MediaTrack::Ptr track) {
    if (!std::dynamic_pointer_cast<HLSMediaTrack>(track)) {
        YV_THROW_LOGGED(this, "Only an HLS track can be added to an HLS playlist");
    }
    tracks.push_back(track);
    makeTags();
}

void HLSMediaPlaylist::makeTags() {
    tags.clear();
    auto header = std::make_shared<Tag>();
    header->setTagName("EXTM3U");
    tags.push_back(header);
    // Tracks put into the list by hand may be of any class; only HLS tracks have the fields to write.
    for (auto& track : tracks) {
        auto hlsTrack = std::dynamic_pointer_cast<HLSMediaTrack>(track);
        if (hlsTrack && hlsTrack->getType() != MediaTrackType::Video) {
            tags.push_back(createAndPopulateExtMediaTag(*hlsTrack));
        }
    }
    for (auto& track : tracks) {
        auto hlsTrack = std::dynamic_pointer_cast<HLSMediaTrack>(track);
        if (hlsTrack && hlsTrack->getType() == MediaTrackType::Video) {
            tags.push_back(createAndPopulateExtStreamInfTag(*hlsTrack));
        }
    }
}

std::string HLSMediaPlaylist::makeM3u8() {
    return HLSParser().compose(tags);
}

MediaTrack::Ptr HLSMediaPlaylist::createTrackFromExtInfStreamTag(Tag::Ptr tag) {
    auto variant = std::dynamic_pointer_cast<ExtStreamInfTag>(tag);
    if (!variant) return nullptr;
    auto track = std::make_shared<HLSMediaTrack>(variant->getId());
    track->setProgramId(variant->getProgramId());
    track->setBitrate(variant->getBandwidth());
    track->setResolution(variant->getResolution());
    track->setUrl(variant->getUrl());
    track->setTrackTag(variant);
    track->setType(MediaTrackType::Video);
    return track;
}

MediaTrack::Ptr HLSMediaPlaylist::createTrackFromExtMediaTag(Tag::Ptr tag) {
    auto rendition = std::dynamic_pointer_cast<ExtMediaTag>(tag);
    if (!rendition) return nullptr;
    const std::string id = utils::toString<int>(static_cast<int>(rendition->getMediaType())) + "-" +
                           rendition->getGroupId() + "-" + rendition->getLanguage() + "-" + rendition->getName();
    auto track = std::make_shared<HLSMediaTrack>(id);
    track->setType(trackTypeOf(rendition->getMediaType()));
    track->setGroupId(rendition->getGroupId());
    track->setLanguage(rendition->getLanguage());
    track->setName(rendition->getName());
    track->setUrl(rendition->getUri());
    track->setIsAutoSelect(rendition->getAutoSelect());
    track->setIsDefault(rendition->getIsDefault());
    track->setTrackTag(rendition);
    return track;
}

Tag::Ptr HLSMediaPlaylist::createAndPopulateExtMediaTag(HLSMediaTrack& track) {
    auto rendition = std::make_shared<ExtMediaTag>();
    copyAttributes(std::dynamic_pointer_cast<ExtMediaTag>(track.getTrackTag()), rendition,
                   {droppedIf(track.getGroupId().empty(), "GROUP-ID"), droppedIf(track.getName().empty(), "NAME"),
                    droppedIf(track.getLanguage().empty(), "LANGUAGE"), droppedIf(track.getUrl().empty(), "URI")});
    rendition->setMediaType(mediaTypeOf(track));
    rendition->setGroupId(track.getGroupId());
    rendition->setName(track.getName());
    rendition->setLanguage(track.getLanguage());
    rendition->setAutoSelect(track.getIsAutoSelect());
    rendition->setIsDefault(track.getIsDefault());
    rendition->setIsForced(track.getIsForced());
    rendition->setUrl(track.getUrl());
    track.setTrackTag(rendition);
    return rendition;
}

Tag::Ptr HLSMediaPlaylist::createAndPopulateExtStreamInfTag(HLSMediaTrack& track) {
    auto variant = std::make_shared<ExtStreamInfTag>();
    auto previous = std::dynamic_pointer_cast<ExtStreamInfTag>(track.getTrackTag());
    copyAttributes(
        previous, variant,
        {droppedIf(track.getProgramId() == NotSet, "PROGRAM-ID"), droppedIf(track.getBitrate() == NotSet, "BANDWIDTH"),
         droppedIf(track.getResolution() == std::make_pair(0, 0), "RESOLUTION")});
    if (previous) variant->setTagsBeforeUri(previous->getTagsBeforeUri());
    variant->setProgramId(track.getProgramId());
    variant->setBandwidth(track.getBitrate());
    variant->setResolution(track.getResolution());
    variant->setUrl(track.getUrl());
    if (!track.getSubtitles().empty()) {
        std::string subtitles = track.getSubtitles();
        if (auto kept = variant->findAttributeByName("SUBTITLES")) {
            kept->setValue(subtitles);
        } else {
            variant->getAttributes().push_back(std::make_shared<Tag::Attribute>("SUBTITLES", subtitles, true));
        }
    }
    track.setTrackTag(variant);
    return variant;
}

}  // namespace yv::core::media::playlist::hls
