#pragma once

/// Fills the placeholders of a segment template ("$RepresentationID$", "$Number$", "$Time$").
///
/// Every occurrence of a placeholder is filled. A placeholder that a template must hold and does
/// not throws std::out_of_range; a "$Name$" that is left unfilled (an identifier this reader does not
/// fill, or a width format such as "$Number%05d$") and the escaped dollar "$$" refuse the template
/// with YVException, as the chunk URLs would differ from those that a player derives. Stateless;
/// safe on any thread.

#include <string>
#include <vector>

namespace yv::core::media::playlist::dash {

class DashTemplateText {
public:
    static constexpr const char* RepresentationId = "$RepresentationID$";
    static constexpr const char* Number = "$Number$";
    static constexpr const char* Time = "$Time$";

    /// Replaces every occurrence of the placeholder; throws std::out_of_range when there is none.
    static void fill(std::string& text, const std::string& placeholder, const std::string& value);

    /// The length of the text once fill has put the value in place of every placeholder, found
    /// without building it.
    static unsigned long long filledLength(const std::string& text, const std::string& placeholder,
                                           const std::string& value);

    /// Throws std::out_of_range when the text does not hold the placeholder.
    static void require(const std::string& text, const std::string& placeholder);

    /// The pieces of the text between the occurrences of the placeholder: one more than there are
    /// occurrences, so that joining them with a value fills every one.
    static std::vector<std::string> split(const std::string& text, const std::string& placeholder);

    /// Throws YVException, after an ERROR line, when the text holds an unfilled "$Name$" other than
    /// stillToFill, or a "$$".
    static void refuseUnfilled(const std::string& text, const std::string& stillToFill = "");
};

}  // namespace yv::core::media::playlist::dash
