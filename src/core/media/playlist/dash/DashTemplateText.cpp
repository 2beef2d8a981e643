#include "core/media/playlist/dash/DashTemplateText.h"

#include <stdexcept>

#include "core/YVException.h"

namespace yv::core::media::playlist::dash {

namespace {

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '%';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void DashTemplateText::fill(std::string& text, const std::string& placeholder, const std::string& value) {
    require(text, placeholder);
    std::string filled;
    size_t from = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
        filled.append(text, from, at - from).append(value);
        from = at + placeholder.size();
    }
    filled.append(text, from, std::string::npos);
    text.swap(filled);
}

void DashTemplateText::require(const std::string& text, const std::string& placeholder) {
    if (text.find(placeholder) == std::string::npos) {
        throw std::out_of_range("Segment template '" + text + "' has no " + placeholder);
    }
}

std::string DashTemplateText::firstUnfilled(const std::string& text, const std::string& stillToFill) {
    for (size_t open = text.find('$'); open != std::string::npos; open = text.find('$', open + 1)) {
        size_t close = open + 1;
        while (close < text.size() && isNameCharacter(text[close])) ++close;
        if (close == text.size() || text[close] != '$' || close == open + 1 || !isLetter(text[open + 1])) continue;
        const std::string name = text.substr(open, close - open + 1);
        if (name != stillToFill) return name;
        open = close;
    }
    return "";
}

void DashTemplateText::refuseUnfilled(const std::string& text, const std::string& stillToFill) {
    const std::string name = firstUnfilled(text, stillToFill);
    if (!name.empty())
        YV_THROW_LOGGED(nullptr, "Unsupported placeholder " + name + " in segment template '" + text + "'");
}

}  // namespace yv::core::media::playlist::dash
