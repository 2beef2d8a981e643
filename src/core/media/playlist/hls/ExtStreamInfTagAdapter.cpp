#include "core/media/playlist/hls/ExtStreamInfTagAdapter.h"

#include "core/media/playlist/hls/EntryLines.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::hls {

namespace {

constexpr int NotSet = -1;

bool isDecimalInteger(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A decimal-integer may run to 2^64-1, beyond what the field holds: while the field is what the text
// reads as, the text is written as read, so a BANDWIDTH of 5000000000 stays that and is not written
// as int's largest.
bool holdsAsRead(Tag& tag, const char* key, int field) {
    auto attribute = tag.findAttributeByName(key);
    return attribute && isDecimalInteger(attribute->getValue()) &&
           utils::stringToType<int>(attribute->getValue()) == field;
}

}  // namespace

ExtStreamInfTagAdapter::ExtStreamInfTagAdapter() = default;

ExtStreamInfTagAdapter::~ExtStreamInfTagAdapter() = default;

Tag::Ptr ExtStreamInfTagAdapter::createTag() {
    return std::make_shared<ExtStreamInfTag>();
}

Tag::Ptr ExtStreamInfTagAdapter::tryAdapt(std::vector<std::string>& lines) {
    if (lines.empty() || !holds(lines.front(), "#EXT-X-STREAM-INF")) return nullptr;
    auto tag = std::dynamic_pointer_cast<ExtStreamInfTag>(TagAdapter::tryAdapt(lines));
    if (!tag) return nullptr;
    readLoneAttribute(tag);
    SetBandwidth(*tag);
    SetResolution(*tag);
    SetProgramId(*tag);

    std::vector<Tag::Ptr> between;
    tag->setUrl(EntryLines::takeUri(lines, between));
    tag->setTagsBeforeUri(std::move(between));
    return tag;
}

void ExtStreamInfTagAdapter::SetBandwidth(ExtStreamInfTag& tag) {
    if (auto attribute = tag.findAttributeByName("BANDWIDTH")) {
        tag.setBandwidth(utils::stringToType<int>(attribute->getValue()));
    }
}

void ExtStreamInfTagAdapter::SetResolution(ExtStreamInfTag& tag) {
    auto attribute = tag.findAttributeByName("RESOLUTION");
    if (!attribute) return;
    const auto sides = utils::splitString(attribute->getValue(), 'x');
    const int width = sides.empty() ? 0 : utils::stringToType<int>(sides[0]);
    const int height = sides.size() < 2 ? 0 : utils::stringToType<int>(sides[1]);
    tag.setResolution({width, height});
}

void ExtStreamInfTagAdapter::SetProgramId(ExtStreamInfTag& tag) {
    if (auto attribute = tag.findAttributeByName("PROGRAM-ID")) {
        tag.setProgramId(utils::stringToType<int>(attribute->getValue()));
    }
}

std::vector<std::string> ExtStreamInfTagAdapter::composeLines(Tag::Ptr tag) {
    auto variant = std::dynamic_pointer_cast<ExtStreamInfTag>(tag);
    if (!variant) return {};
    variant->setTagName("EXT-X-STREAM-INF");
    variant->setSingleValue(AttributeListHasNoSingleValue);
    // -1 stands for a number never read or set: it is no decimal integer, and PROGRAM-ID is no longer
    // part of the protocol, so neither is written then.
    if ((variant->getProgramId() != NotSet || variant->findAttributeByName("PROGRAM-ID")) &&
        !holdsAsRead(*variant, "PROGRAM-ID", variant->getProgramId())) {
        AddOrUpdateAttribute(variant, "PROGRAM-ID", utils::toString<int>(variant->getProgramId()));
    }
    if ((variant->getBandwidth() != NotSet || variant->findAttributeByName("BANDWIDTH")) &&
        !holdsAsRead(*variant, "BANDWIDTH", variant->getBandwidth())) {
        AddOrUpdateAttribute(variant, "BANDWIDTH", utils::toString<int>(variant->getBandwidth()));
    }
    const auto resolution = variant->getResolution();
    if (resolution.first != 0 && resolution.second != 0) {
        AddOrUpdateAttribute(variant, "RESOLUTION",
                             utils::toString<int>(resolution.first) + "x" + utils::toString<int>(resolution.second));
    }

    std::vector<std::string> lines = TagAdapter::composeLines(variant);
    EntryLines::composeBetween(variant->getTagsBeforeUri(), lines);
    lines.push_back(variant->getUrl());
    return lines;
}

void ExtStreamInfTagAdapter::AddOrUpdateAttribute(Tag::Ptr tag, std::string key, std::string value) {
    addOrUpdate(tag, key, std::move(value), false);
}

}  // namespace yv::core::media::playlist::hls
