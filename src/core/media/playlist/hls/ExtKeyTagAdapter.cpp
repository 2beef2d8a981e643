#include "core/media/playlist/hls/ExtKeyTagAdapter.h"

#include "core/media/playlist/hls/ExtKeyTag.h"

namespace yv::core::media::playlist::hls {

namespace {

const char* const NoEncryption = "NONE";

}  // namespace

ExtKeyTagAdapter::ExtKeyTagAdapter() = default;

ExtKeyTagAdapter::~ExtKeyTagAdapter() = default;

Tag::Ptr ExtKeyTagAdapter::createTag() {
    return std::make_shared<ExtKeyTag>();
}

Tag::Ptr ExtKeyTagAdapter::tryAdapt(std::vector<std::string>& lines) {
    if (lines.empty() || !holds(lines.front(), "#EXT-X-KEY")) return nullptr;
    auto tag = TagAdapter::tryAdapt(lines);
    if (!tag) return nullptr;
    readLoneAttribute(tag);
    fillProperties(tag);
    return tag;
}

void ExtKeyTagAdapter::fillProperties(Tag::Ptr tag) {
    auto key = std::dynamic_pointer_cast<ExtKeyTag>(tag);
    if (!key) return;
    if (auto uri = key->findAttributeByName("URI")) key->setUri(uri->getValue());
    if (auto method = key->findAttributeByName("METHOD")) key->setMethod(method->getValue());
}

std::vector<std::string> ExtKeyTagAdapter::composeLines(Tag::Ptr tag) {
    auto key = std::dynamic_pointer_cast<ExtKeyTag>(tag);
    if (!key) return {};
    // The name the line was read with may lack the text by which a reader knows the tag again.
    key->setTagName("EXT-X-KEY");
    key->setSingleValue(AttributeListHasNoSingleValue);
    // Only what was read or set is written. A key without encryption has no URI, and an empty one
    // would name a key file that does not exist.
    if (key->findAttributeByName("URI") || (!key->getUri().empty() && key->getMethod() != NoEncryption)) {
        AddOrUpdateAttribute(key, "URI", key->getUri(), true);
    }
    if (!key->getMethod().empty() || key->findAttributeByName("METHOD")) {
        AddOrUpdateAttribute(key, "METHOD", key->getMethod(), false);
    }
    return TagAdapter::composeLines(key);
}

void ExtKeyTagAdapter::AddOrUpdateAttribute(Tag::Ptr tag, std::string key, std::string value, bool isLiteral) {
    addOrUpdate(tag, key, std::move(value), isLiteral);
}

}  // namespace yv::core::media::playlist::hls
