/*
 * Hands out its text by reference, which stays valid only while the object lives.
 */
#include "core/dataaccess/TextDataType.h"

namespace yv::core::dataaccess {

TextDataType::TextDataType(const std::string& text) : text(text) {}

TextDataType::~TextDataType() = default;

const std::string& TextDataType::getString() const {
    return text;
}

}  // namespace yv::core::dataaccess
