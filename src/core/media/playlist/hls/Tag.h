#pragma once

/// One m3u8 tag line: its name, either a single value or a list of KEY=VALUE attributes, and the
/// line it was read from.
///
/// Tags are held through Tag::Ptr and attributes through Attribute::Ptr; the adapters that read and
/// write a tag share it with its holder and may change it while writing. The getters return copies,
/// except getAttributes, which hands out the list itself. Not synchronised.

#include <memory>
#include <string>
#include <vector>

namespace yv::core::media::playlist::hls {

class Tag {
public:
    using Ptr = std::shared_ptr<Tag>;

    class Attribute {
    public:
        using Ptr = std::shared_ptr<Attribute>;

        /// isLiteral: the value is written between double quotes; the value itself holds none of them.
        Attribute(std::string key, std::string value, bool isLiteral);

        std::string getKey();
        std::string getValue();
        /// Keeps the quoting as it is.
        void setValue(std::string& value);
        bool isLiteral() const;

    private:
        std::string key;
        std::string value;
        bool literal;
    };

    Tag();
    virtual ~Tag();

    std::string getTagName();
    void setTagName(std::string name);
    std::string getSingleValue();
    void setSingleValue(std::string value);
    std::string getOriginalTagLine();
    void setOriginalTagLine(std::string line);
    /// Whether the line has a ":" after the name even with nothing behind it: a reader takes
    /// "#EXT-X-CUE-OUT:" for another tag than "#EXT-X-CUE-OUT", so the colon is written as read.
    bool hasColon() const;
    void setHasColon(bool colon);

    std::vector<Attribute::Ptr>& getAttributes();
    /// The first attribute whose key equals name exactly, or null. A null entry of the list has no key.
    Attribute::Ptr findAttributeByName(std::string name);

private:
    std::vector<Attribute::Ptr> attributes;
    std::string tagName;
    std::string originalTagLine;
    std::string singleValue;
    bool colon = false;
};

}  // namespace yv::core::media::playlist::hls
