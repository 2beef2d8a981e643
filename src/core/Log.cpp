#include "core/Log.h"

#include <android/log.h>
#include <pthread.h>
#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int kInitialLevelMask = 0xFF;
constexpr int kLocationWidth = 32;
constexpr const char* kLogTag = "native";

int levelMask = kInitialLevelMask;

struct LevelInfo {
    const char* word;
    int priority;
};

LevelInfo levelInfo(int level) {
    switch (level) {
        case yv::LogLevelAssert:
            return {"<ASSERT> ", ANDROID_LOG_FATAL};
        case yv::LogLevelError:
            return {"<ERROR> ", ANDROID_LOG_ERROR};
        case yv::LogLevelWarn:
            return {"<WARN> ", ANDROID_LOG_WARN};
        case yv::LogLevelInfo:
            return {"<INFO> ", ANDROID_LOG_INFO};
        case yv::LogLevelDebug:
            return {"<DEBUG> ", ANDROID_LOG_DEBUG};
        default:
            return {"", ANDROID_LOG_DEBUG};
    }
}

// Formats into the end of the text, measured first so that nothing is cut. A format that fails adds nothing.
void appendFormattedArgs(std::string& out, const char* format, va_list args) {
    const int length = yv::getRequiredBufferSize(format, args);
    if (length <= 0) return;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(&out[start], static_cast<size_t>(length) + 1, format, args);
    out.resize(start + static_cast<size_t>(length));
}

__attribute__((format(printf, 2, 3))) void appendFormatted(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    appendFormattedArgs(out, format, args);
    va_end(args);
}

std::string timestamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    // "%X" of the classic locale, written out so that an application's locale cannot change it.
    size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::string result(text, length);
    appendFormatted(result, ":%03d", static_cast<int>((now.tv_usec % 1000000) / 1000));
    return result;
}

}  // namespace

int* _YVVantrelMacroLoggerLevel = &levelMask;

namespace yv {

int getRequiredBufferSize(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    return length;
}

const char* logFileBaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace yv

extern "C" void _LoggerStmt(int level, int reserved, const void* object, const char* file, const char* function,
                            int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    _LoggerStmtArgs(level, reserved, object, file, function, line, format, args);
    va_end(args);
}

extern "C" void _LoggerStmtArgs(int level, int /*reserved*/, const void* object, const char* file, const char* function,
                                int line, const char* format, va_list args) {
    std::string message;
    appendFormattedArgs(message, format, args);

    const LevelInfo info = levelInfo(level);
    std::string text = timestamp();
    // pthread_t is an integer or a pointer depending on the platform; both convert to uintptr_t.
    appendFormatted(text, " %llx ", static_cast<unsigned long long>((uintptr_t)pthread_self()));
    if (object) appendFormatted(text, "%p ", object);
    text += info.word;
    std::string location;
    appendFormatted(location, "%s:%d %s", file ? file : "", line, function ? function : "");
    appendFormatted(text, "[%*s] ", kLocationWidth, location.c_str());
    text += message;
    text += '\n';
    __android_log_print(info.priority, kLogTag, "%s", text.c_str());
}
