#include "core/media/playlist/hls/EntryLines.h"

#include "core/media/playlist/hls/ExtKeyTagAdapter.h"
#include "core/media/playlist/hls/TagAdapter.h"

namespace yv::core::media::playlist::hls {

bool EntryLines::isEntryTagLine(const std::string& line) {
    return TagAdapter::holds(line, "#EXTINF") || TagAdapter::holds(line, "#EXT-X-STREAM-INF");
}

bool EntryLines::isUriLine(const std::string& line) {
    if (TagAdapter::isTagLine(line)) return false;
    const auto first = line.find_first_not_of(" \t\r");
    return first != std::string::npos && line[first] != '#';
}

size_t EntryLines::findEnd(const std::vector<std::string>& lines, size_t from) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (isEntryTagLine(lines[i]) || isUriLine(lines[i])) return i;
    }
    return lines.size();
}

size_t EntryLines::span(const std::vector<std::string>& lines, size_t first) {
    if (first >= lines.size()) return 0;
    if (!isEntryTagLine(lines[first])) return 1;
    const size_t end = findEnd(lines, first + 1);
    return (end < lines.size() && isUriLine(lines[end]) ? end + 1 : end) - first;
}

std::string EntryLines::takeUri(std::vector<std::string>& lines, std::vector<Tag::Ptr>& between) {
    const size_t uri = findEnd(lines, 0);
    if (uri == lines.size() || !isUriLine(lines[uri])) return "";

    // A key may stand among a segment's tags as well as before them, and is a key there too.
    ExtKeyTagAdapter keyReader;
    TagAdapter reader;
    for (size_t i = 0; i < uri; ++i) {
        std::vector<std::string> line{lines[i]};
        auto tag = keyReader.tryAdapt(line);
        if (!tag) tag = reader.tryAdapt(line);
        if (tag) between.push_back(tag);
    }
    std::string result = std::move(lines[uri]);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(uri) + 1);
    return result;
}

void EntryLines::composeBetween(const std::vector<Tag::Ptr>& between, std::vector<std::string>& lines) {
    ExtKeyTagAdapter keyWriter;
    TagAdapter writer;
    for (const auto& tag : between) {
        auto written = keyWriter.composeLines(tag);
        if (written.empty()) written = writer.composeLines(tag);
        for (auto& line : written) lines.push_back(std::move(line));
    }
}

}  // namespace yv::core::media::playlist::hls
