#pragma once

/// The exception thrown by value for misuse and invalid input; its message says what was wrong.
///
/// YV_THROW_LOGGED writes the text at ERROR, then throws it, so that the log and the caller see the same words.

#include <stdexcept>
#include <string>

#include "core/Log.h"

namespace yv::core {

class YVException : public std::runtime_error {
public:
    YVException();
    explicit YVException(const char* message);
    explicit YVException(const std::string& message);
    ~YVException() override;
};

[[noreturn]] void throwLogged(const void* object, const char* file, const char* function, int line,
                              const std::string& message);

}  // namespace yv::core

#define YV_THROW_LOGGED(object, text) \
    ::yv::core::throwLogged((object), ::yv::logFileBaseName(__FILE__), __PRETTY_FUNCTION__, __LINE__, (text))
