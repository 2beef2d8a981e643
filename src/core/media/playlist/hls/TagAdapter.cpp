#include "core/media/playlist/hls/TagAdapter.h"

#include <cstring>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::hls {

namespace {

// Cuts at the commas that stand outside double quotes, so that a quoted codec list or URI stays
// whole. Like splitString, a final comma yields no empty last piece and an empty text none at all.
std::vector<std::string> splitAttributeList(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool hasBlankAtAnEnd(const std::string& text) {
    return !text.empty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Characters that cannot stand where they are are replaced one for one, rather than left out, so that
// no tag's text (such as "#EXT-X-KEY") comes into being, or goes, between a line and its rewrite.
std::string replaced(std::string text, const char* characters, char replacement) {
    for (char& c : text) {
        if (std::strchr(characters, c)) c = replacement;
    }
    return text;
}

// What is written must read back as itself, so that a rewrite changes nothing. A double quote stands
// only around a quoted value; a key holds no quote, "," or "=" and has no blank at either end (the
// reader keeps keys so, so that a typed field finds its attribute under the same key before and after
// a rewrite); and a bare value that a reader would cut or shorten (one holding a "," or one with a
// blank at an end) is written quoted. Any other bare value is written as read, an "=" at its end
// included: a Base64 value such as an SCTE-35 cue ends so.
std::string keyAsWritten(const std::string& key) {
    return utils::withoutBlanksAround(replaced(key, "\",=", '\''));
}

std::string valueAsWritten(const std::string& value, bool literal) {
    const std::string kept = replaced(value, "\"", '\'');
    const bool quoted = literal || kept.find(',') != std::string::npos || hasBlankAtAnEnd(kept);
    return quoted ? "\"" + kept + "\"" : kept;
}

// A comma that ends the single value would be taken for the list's closing one, and a blank there
// would be no part of the value when read again.
std::string singleValueAsWritten(std::string value) {
    while (!value.empty() && (value.back() == ',' || isBlank(value.back()))) value.pop_back();
    return value;
}

}  // namespace

TagAdapter::TagAdapter() = default;

TagAdapter::~TagAdapter() = default;

bool TagAdapter::holds(const std::string& line, const char* text) {
    if (line.find(text) != std::string::npos) return true;
    // Written back, the line starts with "#" whatever it started with, which may complete the text.
    return !line.empty() && line[0] != '#' && text[0] == '#' && line.compare(1, std::strlen(text) - 1, text + 1) == 0;
}

bool TagAdapter::isTagLine(const std::string& line) {
    return line.find("#EXT") != std::string::npos || line.find("#YVEXT") != std::string::npos;
}

std::string TagAdapter::extractTagNameIfExist(const std::string& line) {
    if (!isTagLine(line)) return "";
    const auto colon = line.find(':');
    if (colon == std::string::npos) return line.substr(1);
    if (colon == 0) return "";
    return line.substr(1, colon - 1);
}

std::string TagAdapter::removeSpaces(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != ' ') result += c;
    }
    return result;
}

void TagAdapter::removeQuotesIfExists(std::string& text) {
    if (text.empty() || text.front() != '"') return;
    text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

Tag::Ptr TagAdapter::createTag() {
    return std::make_shared<Tag>();
}

Tag::Ptr TagAdapter::tryAdapt(std::vector<std::string>& lines) {
    if (lines.empty()) return nullptr;
    const std::string& line = lines.front();
    const std::string name = extractTagNameIfExist(line);
    if (name.empty()) return nullptr;

    Tag::Ptr tag = createTag();
    if (!tag) tag = std::make_shared<Tag>();
    tag->setTagName(name);
    tag->setOriginalTagLine(removeSpaces(line));
    // A line with a ":" is at least two characters longer than the name in front of it.
    tag->setHasColon(line.size() != name.size() + 1);
    if (tag->hasColon()) extractAttriubutes(tag, line.substr(name.size() + 2));
    lines.erase(lines.begin());
    return tag;
}

void TagAdapter::extractAttriubutes(Tag::Ptr tag, std::string text) {
    if (!tag) YV_THROW_LOGGED(nullptr, "No tag to read attributes into");
    if (text.empty()) return;
    if (text.back() == ',') text.pop_back();

    std::vector<std::string> pieces;
    for (auto& piece : splitAttributeList(text)) {
        // A piece without "=" continues the one before it, as the title of an EXTINF line does.
        if (!pieces.empty() && piece.find('=') == std::string::npos) {
            pieces.back() += "," + piece;
        } else {
            pieces.push_back(std::move(piece));
        }
    }

    if (pieces.empty()) return;
    if (pieces.size() == 1) {
        tag->setSingleValue(singleValueAsWritten(pieces.front()));
        return;
    }
    // Text in front of the first KEY=VALUE stays as the single value, written back in front of the list.
    size_t first = 0;
    if (pieces.front().find('=') == std::string::npos) tag->setSingleValue(singleValueAsWritten(pieces[first++]));
    for (size_t i = first; i < pieces.size(); ++i) {
        if (auto attribute = makeAttribute(pieces[i])) tag->getAttributes().push_back(attribute);
    }
}

Tag::Attribute::Ptr TagAdapter::makeAttribute(const std::string& piece) {
    const auto equals = piece.find('=');
    if (equals == std::string::npos) return nullptr;
    const std::string key = keyAsWritten(piece.substr(0, equals));
    // The value is all that follows the first "=", further ones included.
    std::string value = piece.substr(equals + 1);
    // A blank or tab next to a value is no part of it: a lenient reader ignores it, a strict one
    // refuses the line, so it goes on reading and is never written.
    value = utils::withoutBlanksAround(value);
    const bool literal = !value.empty() && value.front() == '"';
    if (literal) {
        // Only a closing quote goes: the last character of a value whose quote is never closed stays.
        value.erase(0, 1);
        if (!value.empty() && value.back() == '"') value.pop_back();
    }
    return std::make_shared<Tag::Attribute>(key, value, literal);
}

void TagAdapter::readLoneAttribute(Tag::Ptr tag) {
    const std::string value = tag->getSingleValue();
    if (!tag->getAttributes().empty() || value.find('=') == std::string::npos) return;
    tag->setSingleValue("");
    if (auto attribute = makeAttribute(value)) tag->getAttributes().push_back(attribute);
}

void TagAdapter::addOrUpdate(Tag::Ptr tag, const std::string& key, std::string value, bool isLiteral) {
    if (!tag) YV_THROW_LOGGED(nullptr, "No tag to set the attribute " + key + " of");
    if (auto attribute = tag->findAttributeByName(key)) {
        attribute->setValue(value);
        return;
    }
    tag->getAttributes().push_back(std::make_shared<Tag::Attribute>(key, std::move(value), isLiteral));
}

std::vector<std::string> TagAdapter::composeLines(Tag::Ptr tag) {
    if (!tag) return {};
    std::string line = "#" + tag->getTagName();
    const std::string singleValue = singleValueAsWritten(tag->getSingleValue());
    auto& attributes = tag->getAttributes();
    if (!singleValue.empty() || !attributes.empty() || tag->hasColon()) line += ":";
    line += singleValue;
    if (!singleValue.empty() && !attributes.empty()) line += ",";
    bool first = true;
    for (auto& attribute : attributes) {
        if (!attribute) YV_THROW_LOGGED(nullptr, "The tag " + tag->getTagName() + " holds a null attribute");
        const std::string key = attribute->getKey();
        const std::string value = attribute->getValue();
        YV_LOG_DEBUG(nullptr, "Composing attribute: %s=%s", key.c_str(), value.c_str());
        if (!first) line += ",";
        first = false;
        line += keyAsWritten(key) + "=" + valueAsWritten(value, attribute->isLiteral());
    }
    return {line};
}

}  // namespace yv::core::media::playlist::hls
