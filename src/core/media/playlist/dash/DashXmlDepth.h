#pragma once

/// Measures how deep the XML library would nest elements while parsing a text, without parsing it.
///
/// The library parses, copies and frees elements recursively, one stack frame per level, so a text
/// nested deeply enough overflows the stack of whichever thread parses it. This scanner walks the
/// text by the library's own rules (names, quoted and unquoted attribute values, entities, comments,
/// CDATA, declarations, and the multi-byte steps of UTF-8 mode) so that a text is never measured
/// shallower than the library would take it. Where the library gives up on a text, so does the
/// scanner: nothing nests any further. Stateless to callers; safe on any thread.

namespace yv::core::media::playlist::dash {

class DashXmlDepth {
public:
    /// The deepest nesting of elements in the text (which must end in four zero bytes, as the
    /// library may step up to three bytes past the end of a truncated UTF-8 sequence). Counting
    /// stops at limit + 1.
    static int measure(const char* text, int limit);

private:
    enum class Kind { None, Declaration, Comment, CData, Unknown, Element };

    explicit DashXmlDepth(int limit);

    const char* parseDocument(const char* p);
    const char* parseNode(Kind kind, const char* p, bool* utf8Declared);
    const char* parseElement(const char* p);
    const char* readValue(const char* p);
    const char* parseText(const char* p);
    const char* parseDeclaration(const char* p, bool* utf8Declared);
    const char* parseAttribute(const char* p, char* firstValueBytes, int capacity) const;
    const char* readQuoted(const char* p, char quote, char* valueBytes, int capacity) const;
    const char* getChar(const char* p, int* decoded) const;
    const char* getEntity(const char* p, int* decoded) const;
    const char* skipWhiteSpace(const char* p) const;
    Kind identify(const char* p) const;

    int limit;
    int depth = 0;
    int deepest = 0;
    bool utf8 = false;
};

}  // namespace yv::core::media::playlist::dash
