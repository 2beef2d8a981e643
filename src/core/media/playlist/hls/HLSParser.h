#pragma once

/// Turns the text of an m3u8 playlist into its tags, in reading order, and tags back into text.
///
/// Lines end at a line feed, with the carriage returns in front of it dropped; a line ending in a
/// backslash is joined with the next; blanks and tabs in front of a tag's "#" are dropped, and so is a
/// byte order mark at the start of the text. Every line is offered to the typed adapters first and to the
/// generic one last; the first that accepts it wins, and a line that none accepts is skipped. Reading
/// never fails. Writing throws YVException when no adapter writes a tag, when a line it writes holds
/// a line feed, or when text would follow a line that ends in a backslash; the text is then lost. What
/// the writer writes reads back into tags that are written as the same text.
/// The adapters are fixed at construction, so one parser may serve any number of calls, one at a time.

#include <memory>
#include <string>
#include <vector>

#include "core/media/playlist/hls/Tag.h"
#include "core/media/playlist/hls/TagAdapter.h"

namespace yv::core::media::playlist::hls {

class HLSParser {
public:
    HLSParser();
    ~HLSParser();

    std::vector<Tag::Ptr> parse(const std::string& text);
    /// Every line of the text ends in a line feed; the writers may set fields of the tags on the way.
    std::string compose(std::vector<Tag::Ptr>& tags);
    /// Appends each line that follows a backslash at the end of a line to that line, backslash kept.
    void combineSplittedAttributeLines(std::vector<std::string>& lines);

private:
    std::vector<std::shared_ptr<TagAdapter>> adapters;
};

}  // namespace yv::core::media::playlist::hls
