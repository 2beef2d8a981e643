#include "core/utils/StringUtils.h"

#include <cctype>
#include <locale>
#include <sstream>

namespace yv::core::utils {

template <typename T>
std::string toString(T value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

template <typename T>
T stringToType(std::string text) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T value = 0;
    stream >> value;
    return value;
}

template std::string toString<int>(int);
template std::string toString<long>(long);
template std::string toString<long long>(long long);
template std::string toString<unsigned int>(unsigned int);
template std::string toString<unsigned long>(unsigned long);
template std::string toString<unsigned long long>(unsigned long long);
template std::string toString<float>(float);

template int stringToType<int>(std::string);
template long stringToType<long>(std::string);
template long long stringToType<long long>(std::string);
template unsigned long long stringToType<unsigned long long>(std::string);
template float stringToType<float>(std::string);

std::vector<std::string> splitString(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter)) pieces.push_back(piece);
    return pieces;
}

void replaceString(std::string& text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.length(), to);
}

std::string extractPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string extractFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string& toLower(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string withoutBlanksAround(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace yv::core::utils
