#pragma once

/// Measures, without parsing it, how deep the XML library would nest the elements of a text, how
/// many attributes it would give one element, and how many nodes and attributes, and how many
/// Periods, AdaptationSets and Representations, the whole document would hold.
///
/// The library parses, copies and frees elements recursively, one stack frame per level, so a text
/// nested deeply enough overflows the stack of whichever thread parses it; and it compares every
/// attribute with each earlier one of its element, so a single element with a hundred thousand
/// attributes takes minutes. This scanner walks the text by the library's own rules (names, quoted
/// and unquoted attribute values, entities, comments, CDATA, declarations, and the multi-byte steps
/// of UTF-8 mode) so that a text never measures smaller than the library would take it. Where the
/// library gives up on a text, so does the scanner: nothing nests any further. The library spends a
/// few hundred bytes on each node and attribute, so the counts bound the memory that reading takes.
/// Safe on any thread.

namespace yv::core::media::playlist::dash {

class DashXmlShape {
public:
    /// The measures, or their limits. Elements of the three names count wherever they stand.
    struct Shape {
        int depth = 0;
        int attributes = 0;
        long nodes = 0;
        long attributesInAll = 0;
        long periods = 0;
        long adaptationSets = 0;
        long representations = 0;
    };

    /// The deepest nesting, the most attributes of one element and the counts. Scanning stops as
    /// soon as one of them passes its limit, so at most one of them is then past it, by one. The text
    /// must end in four zero bytes, as the library may step up to three bytes past a truncated UTF-8
    /// sequence, unless it is UTF-8 in full.
    static Shape measure(const char* text, const Shape& limits);

private:
    enum class Kind { None, Declaration, Comment, CData, Unknown, Element };

    explicit DashXmlShape(const Shape& limits);

    bool countNode();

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

    Shape limits;
    int depth = 0;
    Shape shape;
    bool utf8 = false;
};

}  // namespace yv::core::media::playlist::dash
