#pragma once

/// The generic reader and writer of one tag line of the families "#EXT" and "#YVEXT", and the base
/// of the typed adapters, which let it read and write the line and add their own fields.
///
/// Stateless, so one adapter may serve any number of reads and writes one after the other. Held by a
/// shared pointer constructed from the concrete adapter, or used as a plain local object. Reading
/// never throws; a blank or tab next to a key or a value is no part of it. What the writer writes
/// reads back as the same tag, so a rewrite changes nothing: it replaces a double quote that is not
/// around a quoted value, and quotes a bare value that a reader would cut.

#include <string>
#include <vector>

#include "core/media/playlist/hls/Adapter.h"
#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class TagAdapter : public Adapter {
public:
    TagAdapter();
    ~TagAdapter();

    /// Takes the head line when it is a tag line; an empty list gives null.
    Tag::Ptr tryAdapt(std::vector<std::string>& lines) override;
    /// Exactly one line for any tag; none for a null tag. Throws YVException for a tag that holds a null
    /// attribute.
    std::vector<std::string> composeLines(Tag::Ptr tag) override;
    /// The tag that tryAdapt fills; each typed adapter returns one of its own class.
    virtual Tag::Ptr createTag();

    /// The name of a tag line (from its second character up to its first ":"), or "" for a line that is no tag.
    std::string extractTagNameIfExist(const std::string& line);
    std::string removeSpaces(const std::string& text);
    /// Fills the single value, or the attributes when the text holds more than one piece (and the single
    /// value with text in front of the first of them). Throws YVException for a null tag.
    void extractAttriubutes(Tag::Ptr tag, std::string text);
    void removeQuotesIfExists(std::string& text);

    /// Whether the line contains "#EXT" or "#YVEXT".
    static bool isTagLine(const std::string& line);
    /// Whether the line holds the text (a tag's "#" and name) as it is or as the writer writes it back,
    /// with "#" for its first character; the typed adapters know their lines so.
    static bool holds(const std::string& line, const char* text);

protected:
    /// The single value that the typed writers give their tags, whose lines are attribute lists: what a
    /// reader left there (text without "=") would run into the first attribute written after it.
    static constexpr const char* AttributeListHasNoSingleValue = "";

    /// The attribute of one KEY=VALUE piece (KEY= gives an empty value), or null for a piece without "=".
    Tag::Attribute::Ptr makeAttribute(const std::string& piece);
    /// For typed tags, whose values are always attribute lists: a single value holding "=" becomes
    /// its attribute (or nothing, when the piece has no value).
    void readLoneAttribute(Tag::Ptr tag);
    /// Replaces the value of the first attribute with that key, which keeps its place and its
    /// quoting, or appends a new attribute quoted as isLiteral says. Throws YVException for a null tag.
    void addOrUpdate(Tag::Ptr tag, const std::string& key, std::string value, bool isLiteral);
};

}  // namespace yv::core::media::playlist::hls
