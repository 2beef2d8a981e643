#include "core/media/playlist/dash/DashXmlShape.h"

#include <cstring>
#include <string>

namespace yv::core::media::playlist::dash {

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The library takes every byte from 127 up as a letter, so that names may hold UTF-8.
bool isAlpha(unsigned char c) {
    return c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlphaNum(unsigned char c) {
    return isAlpha(c) || (c >= '0' && c <= '9');
}

char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A prefix test, as the library compares: the tag must match in full at p.
bool startsWith(const char* p, const char* tag, bool ignoreCase = false) {
    if (!*p) return false;
    for (; *tag; ++p, ++tag) {
        if (!*p) return false;
        if (ignoreCase ? toLowerAscii(*p) != toLowerAscii(*tag) : *p != *tag) return false;
    }
    return true;
}

// The length of a character that begins with this byte, in UTF-8 mode.
int utf8Length(unsigned char c) {
    if (c >= 0xc2 && c <= 0xdf) return 2;
    if (c >= 0xe0 && c <= 0xef) return 3;
    if (c >= 0xf0 && c <= 0xf4) return 4;
    return 1;
}

const char* readName(const char* p) {
    if (!*p || !(isAlpha(static_cast<unsigned char>(*p)) || *p == '_')) return nullptr;
    while (*p && (isAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' || *p == ':')) ++p;
    return p;
}

}  // namespace

DashXmlShape::Shape DashXmlShape::measure(const char* text, const Shape& limits) {
    DashXmlShape scanner(limits);
    scanner.parseDocument(text);
    return scanner.shape;
}

DashXmlShape::DashXmlShape(const Shape& shapeLimits) : limits(shapeLimits) {}

// False once the document holds more nodes than the limit.
bool DashXmlShape::countNode() {
    return ++shape.nodes <= limits.nodes;
}

const char* DashXmlShape::skipWhiteSpace(const char* p) const {
    if (utf8) {
        while (*p) {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            if (u[0] == 0xef && ((u[1] == 0xbb && u[2] == 0xbf) || (u[1] == 0xbf && (u[2] == 0xbe || u[2] == 0xbf)))) {
                p += 3;
            } else if (isWhiteSpace(*p)) {
                ++p;
            } else {
                break;
            }
        }
        return p;
    }
    while (*p && isWhiteSpace(*p)) ++p;
    return p;
}

DashXmlShape::Kind DashXmlShape::identify(const char* p) const {
    if (*p != '<') return Kind::None;
    if (startsWith(p, "<?xml", true)) return Kind::Declaration;
    if (startsWith(p, "<!--")) return Kind::Comment;
    if (startsWith(p, "<![CDATA[")) return Kind::CData;
    if (startsWith(p, "<!")) return Kind::Unknown;
    if (isAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return Kind::Element;
    return Kind::Unknown;
}

const char* DashXmlShape::parseDocument(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (u[0] == 0xef && u[1] == 0xbb && u[2] == 0xbf) utf8 = true;
    bool encodingKnown = utf8;
    p = skipWhiteSpace(p);
    while (p && *p) {
        p = skipWhiteSpace(p);
        Kind kind = identify(p);
        if (kind == Kind::None) break;
        bool utf8Declared = false;
        p = parseNode(kind, p, &utf8Declared);
        if (!encodingKnown && kind == Kind::Declaration) {
            utf8 = utf8Declared;
            encodingKnown = true;
        }
        if (p) p = skipWhiteSpace(p);
    }
    return p;
}

const char* DashXmlShape::parseNode(Kind kind, const char* p, bool* utf8Declared) {
    if (kind != Kind::None && !countNode()) return nullptr;
    switch (kind) {
        case Kind::Declaration:
            return parseDeclaration(p, utf8Declared);
        case Kind::Comment: {
            p += 4;
            while (*p && !startsWith(p, "-->")) ++p;
            return *p ? p + 3 : p;
        }
        case Kind::CData: {
            p += 9;
            while (*p && !startsWith(p, "]]>")) ++p;
            if (*p) p += 3;
            return *p ? p : nullptr;
        }
        case Kind::Unknown: {
            ++p;
            while (*p && *p != '>') ++p;
            return *p == '>' ? p + 1 : p;
        }
        case Kind::Element:
            return parseElement(p);
        case Kind::None:
            break;
    }
    return nullptr;
}

const char* DashXmlShape::parseElement(const char* p) {
    if (++depth > shape.depth) shape.depth = depth;
    if (shape.depth > limits.depth) return nullptr;
    int attributes = 0;
    p = skipWhiteSpace(p + 1);
    const char* nameStart = p;
    p = readName(p);
    if (!p || !*p) return nullptr;
    const size_t nameLength = static_cast<size_t>(p - nameStart);
    // Counted by local name, whatever the prefix, as the reader reads them.
    std::string name(nameStart, nameLength);
    if (const auto colon = name.rfind(':'); colon != std::string::npos) name.erase(0, colon + 1);
    if (name == "Period" && ++shape.periods > limits.periods) return nullptr;
    if (name == "AdaptationSet" && ++shape.adaptationSets > limits.adaptationSets) return nullptr;
    if (name == "Representation" && ++shape.representations > limits.representations) return nullptr;
    while (p && *p) {
        p = skipWhiteSpace(p);
        if (!*p) return nullptr;
        if (*p == '/') {
            if (p[1] != '>') return nullptr;
            --depth;
            return p + 2;
        }
        if (*p == '>') {
            p = readValue(p + 1);
            if (!p || !*p) return nullptr;
            if (p[0] != '<' || p[1] != '/' || std::strncmp(p + 2, nameStart, nameLength) != 0) return nullptr;
            p = skipWhiteSpace(p + 2 + nameLength);
            if (*p != '>') return nullptr;
            --depth;
            return p + 1;
        }
        p = parseAttribute(p, nullptr, 0);
        if (!p || !*p) return nullptr;
        if (++attributes > shape.attributes) shape.attributes = attributes;
        if (shape.attributes > limits.attributes) return nullptr;
        if (++shape.attributesInAll > limits.attributesInAll) return nullptr;
    }
    return nullptr;
}

const char* DashXmlShape::readValue(const char* p) {
    p = skipWhiteSpace(p);
    while (p && *p) {
        if (*p != '<') {
            // The library hands the text node the position before the blanks that it skipped.
            p = parseText(p);
        } else if (p[1] == '/') {
            return p;
        } else {
            Kind kind = identify(p);
            if (kind == Kind::None) return nullptr;
            p = parseNode(kind, p, nullptr);
        }
        if (!p) return nullptr;
        p = skipWhiteSpace(p);
    }
    return p;
}

const char* DashXmlShape::parseText(const char* p) {
    if (startsWith(p, "<![CDATA[")) return parseNode(Kind::CData, p, nullptr);
    if (!countNode()) return nullptr;
    p = skipWhiteSpace(p);
    int ignored;
    while (*p && *p != '<') {
        if (isWhiteSpace(*p)) {
            ++p;
        } else {
            p = getChar(p, &ignored);
            if (!p) return nullptr;
        }
    }
    if (!*p) return nullptr;
    return p[1] ? p : nullptr;
}

const char* DashXmlShape::parseDeclaration(const char* p, bool* utf8Declared) {
    char encoding[8] = {};
    bool sawEncoding = false;
    p += 5;
    while (p && *p) {
        if (*p == '>') {
            if (utf8Declared) {
                *utf8Declared = !sawEncoding || encoding[0] == 0 || startsWith(encoding, "utf-8", true) ||
                                startsWith(encoding, "utf8", true);
            }
            return p + 1;
        }
        p = skipWhiteSpace(p);
        if (startsWith(p, "version", true) || startsWith(p, "standalone", true)) {
            p = parseAttribute(p, nullptr, 0);
        } else if (startsWith(p, "encoding", true)) {
            std::memset(encoding, 0, sizeof encoding);
            sawEncoding = true;
            p = parseAttribute(p, encoding, sizeof encoding - 1);
        } else {
            while (*p && *p != '>' && !isWhiteSpace(*p)) ++p;
        }
    }
    return nullptr;
}

const char* DashXmlShape::parseAttribute(const char* p, char* valueBytes, int capacity) const {
    p = skipWhiteSpace(p);
    if (!*p) return nullptr;
    p = readName(p);
    if (!p || !*p) return nullptr;
    p = skipWhiteSpace(p);
    if (*p != '=') return nullptr;
    p = skipWhiteSpace(p + 1);
    if (!*p) return nullptr;
    if (*p == '\'' || *p == '"') return readQuoted(p + 1, *p, valueBytes, capacity);
    int stored = 0;
    while (*p && !isWhiteSpace(*p) && *p != '/' && *p != '>') {
        if (*p == '\'' || *p == '"') return nullptr;
        if (valueBytes && stored < capacity) valueBytes[stored++] = *p;
        ++p;
    }
    return p;
}

const char* DashXmlShape::readQuoted(const char* p, char quote, char* valueBytes, int capacity) const {
    int stored = 0;
    while (*p && *p != quote) {
        int decoded = -1;
        p = getChar(p, &decoded);
        if (!p) return nullptr;
        if (valueBytes && decoded >= 0 && stored < capacity) valueBytes[stored++] = static_cast<char>(decoded);
    }
    if (*p) ++p;
    return *p ? p : nullptr;
}

// One character of text or of a quoted value. *decoded gets the first byte that the library keeps
// of it, or -1 where it keeps none. Null where the library gives up.
const char* DashXmlShape::getChar(const char* p, int* decoded) const {
    const int length = utf8 ? utf8Length(static_cast<unsigned char>(*p)) : 1;
    if (length == 1) {
        if (*p == '&') return getEntity(p, decoded);
        *decoded = static_cast<unsigned char>(*p);
        return p + 1;
    }
    // The library steps over the whole sequence, even past a terminating zero.
    *decoded = static_cast<unsigned char>(*p);
    return p + length;
}

const char* DashXmlShape::getEntity(const char* p, int* decoded) const {
    if (p[1] == '#' && p[2]) {
        unsigned long ucs = 0;
        unsigned mult = 1;
        const bool hex = p[2] == 'x';
        if (hex && !p[3]) return nullptr;
        const char* end = std::strchr(p + (hex ? 3 : 2), ';');
        if (!end) return nullptr;
        // The library reads the digits backwards from the ';' to the nearest 'x' (or '#'), so
        // everything between the entity's start and that letter is passed over unseen.
        for (const char* q = end - 1; *q != (hex ? 'x' : '#'); --q) {
            unsigned digit;
            if (*q >= '0' && *q <= '9') {
                digit = static_cast<unsigned>(*q - '0');
            } else if (hex && *q >= 'a' && *q <= 'f') {
                digit = static_cast<unsigned>(*q - 'a' + 10);
            } else if (hex && *q >= 'A' && *q <= 'F') {
                digit = static_cast<unsigned>(*q - 'A' + 10);
            } else {
                return nullptr;
            }
            ucs += mult * digit;
            mult *= hex ? 16 : 10;
        }
        if (!utf8) {
            *decoded = static_cast<unsigned char>(ucs & 0xff);
        } else if (ucs < 0x80) {
            *decoded = static_cast<int>(ucs);
        } else {
            *decoded = ucs < 0x200000 ? 0x80 : -1;
        }
        return end + 1;
    }
    static const struct {
        const char* text;
        char value;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : entities) {
        const size_t length = std::strlen(entity.text);
        if (std::strncmp(entity.text, p, length) == 0) {
            *decoded = entity.value;
            return p + length;
        }
    }
    // An unknown entity keeps nothing of its '&'.
    *decoded = -1;
    return p + 1;
}

}  // namespace yv::core::media::playlist::dash
