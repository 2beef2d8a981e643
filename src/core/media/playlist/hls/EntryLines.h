#pragma once

/// The lines of an entry whose tag line is followed by a URI line: a media segment (EXTINF) or a
/// variant stream (EXT-X-STREAM-INF).
///
/// The URI is the next line that is not blank, a comment or a tag; the tag lines before it belong to
/// the entry. The tag line of another entry, or the end of the lines, comes first when the entry has
/// no URI; then nothing but the entry's own tag line is its. Stateless; the typed adapters of the two
/// entries and the parser share it, so that all three agree on where an entry ends.

#include <cstddef>
#include <string>
#include <vector>

#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class EntryLines {
public:
    /// How many lines from first on a reader may consume: one for a line that starts no entry.
    static size_t span(const std::vector<std::string>& lines, size_t first);

    /// Called with the entry's tag line already taken off. Removes the lines through the URI line and
    /// returns the URI, the tag lines in between read into between; with no URI, removes nothing and returns "".
    static std::string takeUri(std::vector<std::string>& lines, std::vector<Tag::Ptr>& between);
    /// Appends the lines of the tags that stood between an entry's tag line and its URI, in order.
    static void composeBetween(const std::vector<Tag::Ptr>& between, std::vector<std::string>& lines);

    /// Whether a reader takes the line for an entry's URI: not blank, no comment, no tag.
    static bool isUriLine(const std::string& line);

private:
    /// Whether the line contains "#EXTINF" or "#EXT-X-STREAM-INF".
    static bool isEntryTagLine(const std::string& line);
    /// The first line from `from` on that is a URI line or another entry's tag line, else the size of lines.
    static size_t findEnd(const std::vector<std::string>& lines, size_t from);
};

}  // namespace yv::core::media::playlist::hls
