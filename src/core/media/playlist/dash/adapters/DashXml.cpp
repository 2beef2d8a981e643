#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash::xml {

std::optional<std::string> textAttribute(const TiXmlElement& xml, const char* name) {
    const std::string* text = xml.Attribute(std::string(name));
    if (!text) return std::nullopt;
    return *text;
}

bool hasAttribute(const TiXmlElement& xml, const char* name) {
    return xml.Attribute(name) != nullptr;
}

std::string elementText(const TiXmlElement& xml) {
    const char* text = xml.GetText();
    return text ? std::string(text) : std::string();
}

std::string firstChildNamed(const TiXmlElement& xml, std::initializer_list<const char*> names) {
    for (const TiXmlNode* node = xml.FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        if (!child) continue;
        for (const char* name : names) {
            if (child->ValueStr() == name) return name;
        }
    }
    return std::string();
}

void setText(TiXmlElement& xml, const char* name, const std::string& text) {
    if (!text.empty()) xml.SetAttribute(name, text);
}

void appendTextChild(TiXmlElement& xml, const char* name, const std::string& text) {
    if (text.empty()) return;
    TiXmlElement child(name);
    child.InsertEndChild(TiXmlText(text));
    xml.InsertEndChild(child);
}

void appendChild(TiXmlElement& parent, const std::shared_ptr<TiXmlElement>& child) {
    parent.InsertEndChild(*child);
}

}  // namespace yv::core::media::playlist::dash::xml
