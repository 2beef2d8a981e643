#include "core/media/playlist/hls/HLSParser.h"

#include <cstring>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/EntryLines.h"
#include "core/media/playlist/hls/ExtInfTagAdapter.h"
#include "core/media/playlist/hls/ExtKeyTagAdapter.h"
#include "core/media/playlist/hls/ExtMediaTagAdapter.h"
#include "core/media/playlist/hls/ExtStreamInfTagAdapter.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::hls {

namespace {

// What ends a line after its text: carriage returns, and blanks and tabs, which are no part of the
// last value or URI of the line.
void dropLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
}

const char* const ByteOrderMark = "\xEF\xBB\xBF";

// Blanks and tabs in front of a tag's "#", and a byte order mark at the start of the text, are no
// part of the line: read with them, the tag would be written "##EXTM3U", which every reader takes for
// a comment. A URI line keeps what it starts with.
void dropTagLineStart(std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first != std::string::npos && first > 0 && line[first] == '#') line.erase(0, first);
}

// The generic adapter of the chain, sealed so that its shared pointer destroys exactly what it made.
class GenericTagAdapter final : public TagAdapter {};

template <typename Concrete>
std::shared_ptr<TagAdapter> makeAdapter() {
    return std::shared_ptr<TagAdapter>(new Concrete());
}

}  // namespace

HLSParser::HLSParser()
    : adapters{makeAdapter<ExtMediaTagAdapter>(), makeAdapter<ExtStreamInfTagAdapter>(),
               makeAdapter<ExtInfTagAdapter>(), makeAdapter<ExtKeyTagAdapter>(), makeAdapter<GenericTagAdapter>()} {}

HLSParser::~HLSParser() = default;

std::vector<Tag::Ptr> HLSParser::parse(const std::string& text) {
    std::vector<std::string> lines = utils::splitString(text, '\n');
    // Every carriage return at a line's end goes, not just one, and at the last line too: the writer
    // ends its lines in a line feed alone, so a line reads the same after a rewrite.
    for (auto& line : lines) dropLineEnd(line);
    if (!lines.empty() && lines.front().compare(0, std::strlen(ByteOrderMark), ByteOrderMark) == 0) {
        lines.front().erase(0, std::strlen(ByteOrderMark));
    }
    combineSplittedAttributeLines(lines);
    for (auto& line : lines) dropTagLineStart(line);

    // The adapters take lines off the front of the list they are given. Handing them only the lines
    // that the entry at the head can span keeps each removal short, so reading stays linear.
    std::vector<Tag::Ptr> tags;
    std::vector<std::string> window;
    size_t next = 0;
    while (next < lines.size()) {
        const size_t span = EntryLines::span(lines, next);
        window.clear();
        for (size_t i = 0; i < span; ++i) window.push_back(std::move(lines[next + i]));

        Tag::Ptr tag;
        for (auto& adapter : adapters) {
            if ((tag = adapter->tryAdapt(window))) break;
        }
        if (tag) {
            tags.push_back(tag);
        } else {
            YV_LOG_INFO(nullptr, "Failed to parse following line. Skipping ... %s", window.front().c_str());
            window.erase(window.begin());
        }
        const size_t consumed = span - window.size();
        for (size_t i = 0; i < window.size(); ++i) lines[next + consumed + i] = std::move(window[i]);
        next += consumed;
    }
    return tags;
}

void HLSParser::combineSplittedAttributeLines(std::vector<std::string>& lines) {
    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (kept != i) lines[kept] = std::move(lines[i]);
        while (!lines[kept].empty() && lines[kept].back() == '\\' && i + 1 < lines.size()) {
            lines[kept] += lines[++i];
        }
        ++kept;
    }
    lines.resize(kept);
}

std::string HLSParser::compose(std::vector<Tag::Ptr>& tags) {
    YV_LOG_INFO(nullptr, "Composing playlist ... Amount of tags recieved: %d", static_cast<int>(tags.size()));
    std::string text;
    bool joinsNext = false;
    for (auto& tag : tags) {
        std::vector<std::string> lines;
        for (auto& adapter : adapters) {
            lines = adapter->composeLines(tag);
            if (!lines.empty()) break;
        }
        if (lines.empty()) {
            const std::string name = tag ? tag->getTagName() : std::string();
            YV_LOG_ERROR(nullptr, "Failed to de-compose following tag: %s", name.c_str());
            throw YVException("Failed to serialize a tag!");
        }
        for (auto& line : lines) {
            if (line.find('\n') != std::string::npos) {
                YV_THROW_LOGGED(nullptr, "A line of the tag " + tag->getTagName() + " holds a line feed");
            }
            dropLineEnd(line);
            // A reader joins a line that ends in a backslash with the lines after it, so such a line
            // can be followed by empty lines only.
            if (line.empty()) {
                text += '\n';
                continue;
            }
            if (joinsNext) {
                YV_THROW_LOGGED(nullptr, "A line before the tag " + tag->getTagName() + " ends in a backslash");
            }
            joinsNext = line.back() == '\\';
            text += line;
            text += '\n';
        }
    }
    return text;
}

}  // namespace yv::core::media::playlist::hls
