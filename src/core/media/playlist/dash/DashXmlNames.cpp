#include "core/media/playlist/dash/DashXmlNames.h"

#include <string>
#include <utility>
#include <vector>

#include "core/YVException.h"

namespace yv::core::media::playlist::dash {

namespace {

// The prefixes bound where the walk stands, innermost last; the empty prefix is the default namespace.
using Bindings = std::vector<std::pair<std::string, std::string>>;

const std::string* namespaceOf(const Bindings& bindings, const std::string& prefix) {
    for (auto binding = bindings.rbegin(); binding != bindings.rend(); ++binding) {
        if (binding->first == prefix) return &binding->second;
    }
    return nullptr;
}

bool equalsIgnoringCase(const std::string& text, const char* other) {
    size_t i = 0;
    for (; other[i] && i < text.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(other[i])) return false;
    }
    return !other[i] && i == text.size();
}

std::pair<std::string, std::string> split(const std::string& name) {
    const auto colon = name.find(':');
    if (colon == std::string::npos) return {std::string(), name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

// Whether the element stands for nothing; throws for one that names content elsewhere.
bool resolvesToZero(const TiXmlElement& element, const Bindings& bindings, const std::string& name) {
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
        const auto parts = split(attribute->NameTStr());
        if (parts.first.empty() || parts.second != "href") continue;
        const std::string* space = namespaceOf(bindings, parts.first);
        // An undeclared xlink prefix is taken at its word rather than let a remote element pass.
        const bool xlink = space ? *space == DashXmlNames::XlinkNamespace : parts.first == "xlink";
        if (!xlink) continue;
        if (attribute->ValueStr() == DashXmlNames::ResolveToZero) return true;
        YV_THROW_LOGGED(nullptr, "Dash Manifest parsing failed : the element <" + name + "> has xlink:href=\"" +
                                     attribute->ValueStr() +
                                     "\", content of another document, which the reader does not fetch");
    }
    return false;
}

// Renames the element and those below it; true when it is to be removed.
bool visit(TiXmlElement& element, Bindings& bindings) {
    const size_t outer = bindings.size();
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
        const std::string& name = attribute->NameTStr();
        if (name == "xmlns") bindings.emplace_back(std::string(), attribute->ValueStr());
        if (name.rfind("xmlns:", 0) == 0) bindings.emplace_back(name.substr(6), attribute->ValueStr());
    }
    const std::string name = element.ValueStr();
    const auto parts = split(name);
    if (resolvesToZero(element, bindings, name)) {
        bindings.resize(outer);
        return true;
    }
    const std::string* space = namespaceOf(bindings, parts.first);
    const bool none = parts.first.empty() && (!space || space->empty());
    if (none || (space && equalsIgnoringCase(*space, DashXmlNames::DashNamespace))) {
        element.SetValue(parts.second);
    } else if (parts.first.empty()) {
        element.SetValue("{" + *space + "}" + parts.second);
    }
    for (TiXmlNode* node = element.FirstChild(); node;) {
        TiXmlNode* next = node->NextSibling();
        if (TiXmlElement* child = node->ToElement()) {
            if (visit(*child, bindings)) element.RemoveChild(child);
        }
        node = next;
    }
    bindings.resize(outer);
    return false;
}

}  // namespace

void DashXmlNames::normalise(TiXmlElement& root) {
    Bindings bindings;
    if (visit(root, bindings)) {
        YV_THROW_LOGGED(nullptr, "Dash Manifest parsing failed : the root element resolves to nothing");
    }
}

}  // namespace yv::core::media::playlist::dash
