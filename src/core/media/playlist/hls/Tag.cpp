/*
 * Plain storage for one tag line: the adapters fill it on reading and rebuild the line from it on
 * writing, and no setter here checks or quotes what it is given.
 */
#include "core/media/playlist/hls/Tag.h"

#include <utility>

namespace yv::core::media::playlist::hls {

Tag::Attribute::Attribute(std::string attributeKey, std::string attributeValue, bool isLiteralValue)
    : key(std::move(attributeKey)), value(std::move(attributeValue)), literal(isLiteralValue) {}

std::string Tag::Attribute::getKey() {
    return key;
}

std::string Tag::Attribute::getValue() {
    return value;
}

// Copies the text, so the caller's string stays as it was; every holder of this shared attribute
// sees the new value.
void Tag::Attribute::setValue(std::string& newValue) {
    value = newValue;
}

bool Tag::Attribute::isLiteral() const {
    return literal;
}

Tag::Tag() = default;

Tag::~Tag() = default;

std::string Tag::getTagName() {
    return tagName;
}

void Tag::setTagName(std::string name) {
    tagName = std::move(name);
}

std::string Tag::getSingleValue() {
    return singleValue;
}

void Tag::setSingleValue(std::string value) {
    singleValue = std::move(value);
}

// TagAdapter::tryAdapt stores this with its spaces removed, and composeLines does not write from
// it.
std::string Tag::getOriginalTagLine() {
    return originalTagLine;
}

void Tag::setOriginalTagLine(std::string line) {
    originalTagLine = std::move(line);
}

bool Tag::hasColon() const {
    return colon;
}

void Tag::setHasColon(bool withColon) {
    colon = withColon;
}

std::vector<Tag::Attribute::Ptr>& Tag::getAttributes() {
    return attributes;
}

// With duplicate keys the first wins, so TagAdapter::addOrUpdate changes that one and leaves later
// ones.
Tag::Attribute::Ptr Tag::findAttributeByName(std::string name) {
    for (auto& attribute : attributes) {
        if (attribute && attribute->getKey() == name) return attribute;
    }
    return nullptr;
}

}  // namespace yv::core::media::playlist::hls
