#include "core/media/playlist/hls/ExtStreamInfTag.h"

#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::hls {

ExtStreamInfTag::ExtStreamInfTag() = default;

ExtStreamInfTag::~ExtStreamInfTag() = default;

int ExtStreamInfTag::getProgramId() {
    return programId;
}

void ExtStreamInfTag::setProgramId(int id) {
    programId = id;
}

int ExtStreamInfTag::getBandwidth() {
    return bandwidth;
}

void ExtStreamInfTag::setBandwidth(int bitsPerSecond) {
    bandwidth = bitsPerSecond;
}

std::pair<int, int> ExtStreamInfTag::getResolution() {
    return resolution;
}

void ExtStreamInfTag::setResolution(std::pair<int, int> widthAndHeight) {
    resolution = widthAndHeight;
}

std::string ExtStreamInfTag::getUrl() {
    return url;
}

void ExtStreamInfTag::setUrl(std::string variantUrl) {
    url = std::move(variantUrl);
}

std::string ExtStreamInfTag::getId() {
    return "1-" + utils::toString<int>(bandwidth);
}

std::vector<Tag::Ptr> ExtStreamInfTag::getTagsBeforeUri() {
    return tagsBeforeUri;
}

void ExtStreamInfTag::setTagsBeforeUri(std::vector<Tag::Ptr> tags) {
    tagsBeforeUri = std::move(tags);
}

}  // namespace yv::core::media::playlist::hls
