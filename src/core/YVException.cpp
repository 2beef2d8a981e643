#include "core/YVException.h"

namespace yv::core {

YVException::YVException() : std::runtime_error("") {}

YVException::YVException(const char* message) : std::runtime_error(message) {}

YVException::YVException(const std::string& message) : std::runtime_error(message) {}

YVException::~YVException() = default;

void throwLogged(const void* object, const char* file, const char* function, int line, const std::string& message) {
    if (*_YVVantrelMacroLoggerLevel & LogLevelError) {
        _LoggerStmt(LogLevelError, 0, object, file, function, line, "%s", message.c_str());
    }
    throw YVException(message);
}

}  // namespace yv::core
