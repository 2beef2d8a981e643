#pragma once

/// The few XML operations that every element adapter is written with: reading an attribute that
/// may be absent, walking the children of one name, and setting attributes only when they carry a
/// value. Stateless; safe on any thread.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::dash::xml {

/// The attribute's whole text, or nothing when the element has no attribute of that exact name.
std::optional<std::string> textAttribute(const TiXmlElement& xml, const char* name);

/// The attribute read as a number (0 for a text that holds none), or nothing when it is absent.
template <typename T>
std::optional<T> numberAttribute(const TiXmlElement& xml, const char* name) {
    const std::string* text = xml.Attribute(std::string(name));
    if (!text) return std::nullopt;
    return utils::stringToType<T>(*text);
}

/// An integer attribute read as the text-to-number conversion reads it (leading blanks, a sign, the
/// digits that follow; 0 for a text that starts with none), but without clamping its magnitude.
struct Integer {
    bool negative = false;
    unsigned long long magnitude = 0;
    /// The digits name a magnitude of 2^64 or more.
    bool overflow = false;

    /// Whether the value lies within [low, high].
    bool within(long long low, long long high) const;
    bool within(unsigned long long high) const { return !negative && !overflow && magnitude <= high; }
    /// The value, which must lie within the range of long long.
    long long value() const;
};

/// The attribute as an Integer, or nothing when it is absent.
std::optional<Integer> integerAttribute(const TiXmlElement& xml, const char* name);

/// The note of a number that its field cannot hold: name="text" as the manifest wrote it.
std::string unheldNumber(const TiXmlElement& xml, const char* name);

bool hasAttribute(const TiXmlElement& xml, const char* name);

/// The element's own character data: its texts and CDATA sections joined, without the comments
/// and processing instructions between them.
std::string elementText(const TiXmlElement& xml);

/// Calls visit with every child element of exactly that name, in document order. Comments and
/// texts never match, whatever they hold.
template <typename Visit>
void forEachChild(const TiXmlElement& xml, const char* name, Visit visit) {
    for (const TiXmlNode* node = xml.FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        if (child && child->ValueStr() == name) visit(*child);
    }
}

/// The name of the first child element whose name is one of the names; empty when there is none.
std::string firstChildNamed(const TiXmlElement& xml, std::initializer_list<const char*> names);

/// Sets the attribute when the text is not empty.
void setText(TiXmlElement& xml, const char* name, const std::string& text);

/// Sets the attribute to the decimal text of the value unless it is the absent value.
template <typename T>
void setNumber(TiXmlElement& xml, const char* name, T value, T absent) {
    if (value != absent) xml.SetAttribute(name, utils::toString<T>(value));
}

/// Appends a child element that holds the text as its only child; nothing when the text is empty.
void appendTextChild(TiXmlElement& xml, const char* name, const std::string& text);

/// Appends a copy of the child at the end of the parent.
void appendChild(TiXmlElement& parent, const std::shared_ptr<TiXmlElement>& child);

}  // namespace yv::core::media::playlist::dash::xml
