#pragma once

/// The library's log statement.
///
/// Every statement tests its level bit against the process-wide mask first, so a disabled one
/// evaluates none of its arguments. A statement composes one line in its own buffers and hands it
/// to the Android log in a single call, so it takes no lock and may run on any thread.
/// The format is always a literal; outside text goes in as the argument of a "%s".

#include <cstdarg>

namespace yv {

enum LogLevel : int {
    LogLevelAssert = 1,
    LogLevelError = 2,
    LogLevelWarn = 4,
    LogLevelInfo = 8,
    LogLevelDebug = 16,
};

/// The length of the formatted message, without the terminating zero; negative when formatting fails.
int getRequiredBufferSize(const char* format, va_list args);

/// The text after the last "/" of a source path.
const char* logFileBaseName(const char* path);

}  // namespace yv

extern "C" {

/// Points at the level mask, 0xFF when the library is loaded. Writing through it is the only way to silence levels.
extern int* _YVVantrelMacroLoggerLevel;

void _LoggerStmt(int level, int reserved, const void* object, const char* file, const char* function, int line,
                 const char* format, ...) __attribute__((format(printf, 7, 8)));

void _LoggerStmtArgs(int level, int reserved, const void* object, const char* file, const char* function, int line,
                     const char* format, va_list args) __attribute__((format(printf, 7, 0)));
}

#define YV_LOG(level, object, ...)                                                                            \
    do {                                                                                                      \
        if (*_YVVantrelMacroLoggerLevel & (level))                                                            \
            _LoggerStmt((level), 0, (object), ::yv::logFileBaseName(__FILE__), __PRETTY_FUNCTION__, __LINE__, \
                        __VA_ARGS__);                                                                         \
    } while (0)

#define YV_LOG_DEBUG(object, ...) YV_LOG(::yv::LogLevelDebug, object, __VA_ARGS__)
#define YV_LOG_INFO(object, ...) YV_LOG(::yv::LogLevelInfo, object, __VA_ARGS__)
#define YV_LOG_WARN(object, ...) YV_LOG(::yv::LogLevelWarn, object, __VA_ARGS__)
#define YV_LOG_ERROR(object, ...) YV_LOG(::yv::LogLevelError, object, __VA_ARGS__)
