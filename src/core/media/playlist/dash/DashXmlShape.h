#pragma once

/// Measures, without parsing it, how deep the XML library would nest the elements of a text and how
/// many attributes it would give one element.
///
/// The library parses, copies and frees elements recursively, one stack frame per level, so a text
/// nested deeply enough overflows the stack of whichever thread parses it; and it compares every
/// attribute with each earlier one of its element, so a single element with a hundred thousand
/// attributes takes minutes. This scanner walks the text by the library's own rules (names, quoted
/// and unquoted attribute values, entities, comments, CDATA, declarations, and the multi-byte steps
/// of UTF-8 mode) so that a text never measures smaller than the library would take it. Where the
/// library gives up on a text, so does the scanner: nothing nests any further. Safe on any thread.

namespace yv::core::media::playlist::dash {

class DashXmlShape {
public:
    struct Shape {
        int depth = 0;
        int attributes = 0;
    };

    /// The deepest nesting and the most attributes of one element. Scanning stops as soon as either
    /// passes its limit, so at most one of them is then past it, by one. The text must end in four
    /// zero bytes, as the library may step up to three bytes past a truncated UTF-8 sequence.
    static Shape measure(const char* text, int depthLimit, int attributeLimit);

private:
    enum class Kind { None, Declaration, Comment, CData, Unknown, Element };

    DashXmlShape(int depthLimit, int attributeLimit);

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

    int depthLimit;
    int attributeLimit;
    int depth = 0;
    Shape shape;
    bool utf8 = false;
};

}  // namespace yv::core::media::playlist::dash
