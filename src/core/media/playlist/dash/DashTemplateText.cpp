/*
 * Searches template text for dollar-delimited placeholders to replace, count or refuse them.
 * Filling is a plain substring search for one given placeholder, which must not be empty since the
 * search advances by its length. The refusal instead recognises any name of placeholder form.
 */
#include "core/media/playlist/dash/DashTemplateText.h"

#include <stdexcept>

#include "core/YVException.h"

namespace yv::core::media::playlist::dash {

namespace {

// Digits and the percent sign are included so that a width format is recognised as one whole name.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '%';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first "$Name$" or "$$" in the text other than stillToFill; empty when there is none.
std::string firstUnfilled(const std::string& text, const std::string& stillToFill) {
    for (size_t open = text.find('$'); open != std::string::npos; open = text.find('$', open + 1)) {
        size_t close = open + 1;
        while (close < text.size() && isNameCharacter(text[close])) ++close;
        if (close == open + 1 && close < text.size() && text[close] == '$') return "$$";
        if (close == text.size() || text[close] != '$' || close == open + 1 || !isLetter(text[open + 1])) continue;
        const std::string name = text.substr(open, close - open + 1);
        if (name != stillToFill) return name;
        // Skips the closing dollar so that it cannot open another match: in "$Time$$Number$" with
        // $Time$ still to fill, the next name found is $Number$, not "$$".
        open = close;
    }
    return "";
}

}  // namespace

void DashTemplateText::fill(std::string& text, const std::string& placeholder, const std::string& value) {
    require(text, placeholder);
    const std::vector<std::string> pieces = split(text, placeholder);
    // The pieces are joined in one pass, so a placeholder inside the value is not filled again.
    // "v/$Number$.m4s" with 7 gives "v/7.m4s".
    std::string filled = pieces[0];
    for (size_t i = 1; i < pieces.size(); ++i) filled.append(value).append(pieces[i]);
    text.swap(filled);
}

unsigned long long DashTemplateText::filledLength(const std::string& text, const std::string& placeholder,
                                                  const std::string& value) {
    unsigned long long occurrences = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + placeholder.size()))
        ++occurrences;
    // Matches do not overlap, so the subtraction cannot go below zero. "$Time$/$Time$" with "1000"
    // gives 13 - 12 + 8 = 9.
    return text.size() - occurrences * placeholder.size() + occurrences * value.size();
}

std::vector<std::string> DashTemplateText::split(const std::string& text, const std::string& placeholder) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + placeholder.size();
    }
    // Added even when empty, so "a$Time$" gives "a" and "".
    pieces.push_back(text.substr(from));
    return pieces;
}

void DashTemplateText::require(const std::string& text, const std::string& placeholder) {
    if (text.find(placeholder) == std::string::npos) {
        throw std::out_of_range("Segment template '" + text + "' has no " + placeholder);
    }
}

void DashTemplateText::refuseUnfilled(const std::string& text, const std::string& stillToFill) {
    // The default stillToFill is empty and equals no name, so every placeholder found is then
    // refused.
    const std::string name = firstUnfilled(text, stillToFill);
    if (!name.empty())
        YV_THROW_LOGGED(nullptr, "Unsupported placeholder " + name + " in segment template '" + text + "'");
}

}  // namespace yv::core::media::playlist::dash
