#pragma once

/// Text and number conversions used by the readers and writers. Stateless; safe on any thread.

#include <string>
#include <vector>

namespace yv::core::utils {

/// The value as the classic-locale output stream writes it.
template <typename T>
std::string toString(T value);

/// The number at the start of the text (after blanks), or 0 when there is none; the rest is ignored.
template <typename T>
T stringToType(std::string text);

/// The pieces between delimiters; a trailing delimiter yields no empty last piece, an empty text none at all.
std::vector<std::string> splitString(const std::string& text, char delimiter);

/// Replaces the first occurrence of from. Throws std::out_of_range, and leaves the text alone, when there is none.
void replaceString(std::string& text, const std::string& from, const std::string& to);

/// The text before the last "/", or "" when there is none.
std::string extractPath(const std::string& path);

/// The text after the last "/", or "" when there is none.
std::string extractFileName(const std::string& path);

/// Lower-cases the text in place with the C library's tolower and returns it.
std::string& toLower(std::string& text);

/// The text without the blanks and tabs at either end.
std::string withoutBlanksAround(const std::string& text);

}  // namespace yv::core::utils
