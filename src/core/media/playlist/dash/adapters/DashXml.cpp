/*
 * Wraps TinyXML for the adapters: it reads attributes as text or as integers, gathers text and
 * named children, and adds attributes or children. Integers are held as sign, magnitude and
 * overflow mark, so that callers can test the range with within before they take value.
 */
#include "core/media/playlist/dash/adapters/DashXml.h"

#include <cstring>
#include <limits>

namespace yv::core::media::playlist::dash::xml {

std::optional<std::string> textAttribute(const TiXmlElement& xml, const char* name) {
    const std::string* text = xml.Attribute(std::string(name));
    if (!text) return std::nullopt;
    return *text;
}

bool Integer::within(long long low, long long high) const {
    // After an overflow the magnitude holds only the leading digits, so it must not be compared.
    if (overflow) return false;
    // A negative high is ruled out first, because the cast would turn -1 into 18446744073709551615
    // and let every magnitude pass.
    if (!negative) return high >= 0 && magnitude <= static_cast<unsigned long long>(high);
    // The magnitude of low, taken without overflowing at the smallest value.
    const unsigned long long lowest = low < 0 ? 0ull - static_cast<unsigned long long>(low) : 0;
    // For a low of -5, magnitudes up to 5 pass. With a low of 0, only a minus zero does.
    return low < 0 ? magnitude <= lowest : magnitude == 0;
}

long long Integer::value() const {
    // Negating in unsigned arithmetic avoids signed overflow for a magnitude of 2^63, which comes
    // out as the smallest long long.
    return negative ? static_cast<long long>(0ull - magnitude) : static_cast<long long>(magnitude);
}

std::optional<Integer> integerAttribute(const TiXmlElement& xml, const char* name) {
    const std::string* text = xml.Attribute(std::string(name));
    if (!text) return std::nullopt;
    Integer number;
    size_t at = 0;
    while (at < text->size() && (*text)[at] != '\0' && std::strchr(" \t\n\v\f\r", (*text)[at])) ++at;
    // One sign at most is taken, so "+-5" stops at the minus and reads as 0.
    if (at < text->size() && ((*text)[at] == '-' || (*text)[at] == '+')) number.negative = (*text)[at++] == '-';
    constexpr unsigned long long Max = std::numeric_limits<unsigned long long>::max();
    for (; at < text->size() && (*text)[at] >= '0' && (*text)[at] <= '9'; ++at) {
        const auto digit = static_cast<unsigned long long>((*text)[at] - '0');
        // Tested before multiplying, since the product itself could wrap. After
        // 1844674407370955161 a digit 5 still fits and gives 2^64 - 1, while a 6 sets the
        // overflow.
        if (number.magnitude > (Max - digit) / 10) number.overflow = true;
        if (!number.overflow) number.magnitude = number.magnitude * 10 + digit;
    }
    return number;
}

std::string unheldNumber(const TiXmlElement& xml, const char* name) {
    const std::string* text = xml.Attribute(std::string(name));
    return std::string(name) + "=\"" + (text ? *text : std::string()) + "\"";
}

bool hasAttribute(const TiXmlElement& xml, const char* name) {
    return xml.Attribute(name) != nullptr;
}

std::string elementText(const TiXmlElement& xml) {
    std::string text;
    for (const TiXmlNode* node = xml.FirstChild(); node; node = node->NextSibling()) {
        // TinyXML keeps CDATA as text nodes too. Only direct children are visited, so text inside
        // nested elements is left out.
        if (const TiXmlText* piece = node->ToText()) text += piece->ValueStr();
    }
    return text;
}

std::string firstChildNamed(const TiXmlElement& xml, std::initializer_list<const char*> names) {
    for (const TiXmlNode* node = xml.FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        if (!child) continue;
        // Document order beats the order of the names: for children B, A and the names A, B the
        // result is B.
        for (const char* name : names) {
            if (child->ValueStr() == name) return name;
        }
    }
    return std::string();
}

void setText(TiXmlElement& xml, const char* name, const std::string& text) {
    if (!text.empty()) xml.SetAttribute(name, text);
}

void appendTextChild(TiXmlElement& xml, const char* name, const std::string& text) {
    if (text.empty()) return;
    TiXmlElement child(name);
    // The text goes in first, because inserting the child copies it as it is at that moment.
    child.InsertEndChild(TiXmlText(text));
    xml.InsertEndChild(child);
}

void appendChild(TiXmlElement& parent, const std::shared_ptr<TiXmlElement>& child) {
    // The child is dereferenced and so must not be null. Later changes to it do not reach the
    // parent's copy.
    parent.InsertEndChild(*child);
}

}  // namespace yv::core::media::playlist::dash::xml
