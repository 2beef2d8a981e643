#pragma once

/// Fills the placeholders of a segment template ("$RepresentationID$", "$Number$", "$Time$").
///
/// Every occurrence of a placeholder is filled. A placeholder that a template must hold and does
/// not throws std::out_of_range; a "$Name$" that is left unfilled (an identifier this reader does not
/// fill, or a width format such as "$Number%05d$") is found by firstUnfilled. Stateless; safe on any thread.

#include <string>

namespace yv::core::media::playlist::dash {

class DashTemplateText {
public:
    static constexpr const char* RepresentationId = "$RepresentationID$";
    static constexpr const char* Number = "$Number$";
    static constexpr const char* Time = "$Time$";

    /// Replaces every occurrence of the placeholder; throws std::out_of_range when there is none.
    static void fill(std::string& text, const std::string& placeholder, const std::string& value);

    /// Throws std::out_of_range when the text does not hold the placeholder.
    static void require(const std::string& text, const std::string& placeholder);

    /// The first "$Name$" in the text other than the one that is still to be filled; empty when there is none.
    static std::string firstUnfilled(const std::string& text, const std::string& stillToFill = "");

    /// Throws YVException, after an ERROR line, when the text holds an unfilled "$Name$".
    static void refuseUnfilled(const std::string& text, const std::string& stillToFill = "");
};

}  // namespace yv::core::media::playlist::dash
