#include "core/media/playlist/hls/ExtMediaTagAdapter.h"

namespace yv::core::media::playlist::hls {

namespace {

using MediaType = ExtMediaTag::MediaType;

const struct {
    MediaType type;
    const char* text;
} MediaTypeNames[] = {
    {MediaType::Audio, "AUDIO"},
    {MediaType::Video, "VIDEO"},
    {MediaType::Subtitles, "SUBTITLES"},
};

const char* const Yes = "YES";
const char* const No = "NO";

template <typename Fill>
void fillIfExists(ExtMediaTag& tag, const char* key, Fill fill) {
    if (auto attribute = tag.findAttributeByName(key)) fill(attribute->getValue());
}

}  // namespace

ExtMediaTagAdapter::ExtMediaTagAdapter() = default;

ExtMediaTagAdapter::~ExtMediaTagAdapter() = default;

Tag::Ptr ExtMediaTagAdapter::createTag() {
    return std::make_shared<ExtMediaTag>();
}

Tag::Ptr ExtMediaTagAdapter::tryAdapt(std::vector<std::string>& lines) {
    // With the colon, so that EXT-X-MEDIA-SEQUENCE is not taken.
    if (lines.empty() || !holds(lines.front(), "#EXT-X-MEDIA:")) return nullptr;
    auto tag = std::dynamic_pointer_cast<ExtMediaTag>(TagAdapter::tryAdapt(lines));
    if (!tag) return nullptr;
    readLoneAttribute(tag);
    fillAutoSelectIfExists(*tag);
    fillDefaultIfExists(*tag);
    fillGroupIdIfExists(*tag);
    fillLanguageIfExists(*tag);
    fillMediaTypeIfExists(*tag);
    fillNameIfExists(*tag);
    fillURIIfExists(*tag);
    return tag;
}

void ExtMediaTagAdapter::fillAutoSelectIfExists(ExtMediaTag& tag) {
    fillIfExists(tag, "AUTOSELECT", [&](const std::string& value) { tag.setAutoSelect(value == Yes); });
}

void ExtMediaTagAdapter::fillDefaultIfExists(ExtMediaTag& tag) {
    fillIfExists(tag, "DEFAULT", [&](const std::string& value) { tag.setIsDefault(value == Yes); });
}

void ExtMediaTagAdapter::fillGroupIdIfExists(ExtMediaTag& tag) {
    fillIfExists(tag, "GROUP-ID", [&](const std::string& value) { tag.setGroupId(value); });
}

void ExtMediaTagAdapter::fillLanguageIfExists(ExtMediaTag& tag) {
    fillIfExists(tag, "LANGUAGE", [&](const std::string& value) { tag.setLanguage(value); });
}

void ExtMediaTagAdapter::fillMediaTypeIfExists(ExtMediaTag& tag) {
    fillIfExists(tag, "TYPE", [&](const std::string& value) {
        for (const auto& name : MediaTypeNames) {
            if (value == name.text) tag.setMediaType(name.type);
        }
    });
}

void ExtMediaTagAdapter::fillNameIfExists(ExtMediaTag& tag) {
    fillIfExists(tag, "NAME", [&](const std::string& value) { tag.setName(value); });
}

void ExtMediaTagAdapter::fillURIIfExists(ExtMediaTag& tag) {
    fillIfExists(tag, "URI", [&](const std::string& value) { tag.setUrl(value); });
}

std::vector<std::string> ExtMediaTagAdapter::composeLines(Tag::Ptr tag) {
    auto media = std::dynamic_pointer_cast<ExtMediaTag>(tag);
    if (!media) return {};
    media->setTagName("EXT-X-MEDIA");
    media->setSingleValue(AttributeListHasNoSingleValue);
    for (const auto& name : MediaTypeNames) {
        if (media->getMediaType() == name.type) AddOrUpdateAttribute(media, "TYPE", name.text, false);
    }
    if (!media->getGroupId().empty()) AddOrUpdateAttribute(media, "GROUP-ID", media->getGroupId(), true);
    if (!media->getLanguage().empty()) AddOrUpdateAttribute(media, "LANGUAGE", media->getLanguage(), true);
    if (!media->getName().empty()) AddOrUpdateAttribute(media, "NAME", media->getName(), true);
    // Only what was read or set is written: a missing flag means NO, and a missing URI may be required
    // to be missing (a rendition of closed captions has none).
    if (media->getAutoSelect() || media->findAttributeByName("AUTOSELECT")) {
        AddOrUpdateAttribute(media, "AUTOSELECT", media->getAutoSelect() ? Yes : No, false);
    }
    if (media->getIsDefault() || media->findAttributeByName("DEFAULT")) {
        AddOrUpdateAttribute(media, "DEFAULT", media->getIsDefault() ? Yes : No, false);
    }
    if (!media->getUri().empty() || media->findAttributeByName("URI")) {
        AddOrUpdateAttribute(media, "URI", media->getUri(), true);
    }
    // The colon is what tells a rendition's line from EXT-X-MEDIA-SEQUENCE, so it stays when no
    // attribute follows it.
    media->setHasColon(true);
    return TagAdapter::composeLines(media);
}

void ExtMediaTagAdapter::AddOrUpdateAttribute(Tag::Ptr tag, std::string key, std::string value, bool isLiteral) {
    addOrUpdate(tag, key, std::move(value), isLiteral);
}

}  // namespace yv::core::media::playlist::hls
