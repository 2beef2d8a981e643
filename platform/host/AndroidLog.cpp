#include <android/log.h>

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HostLog.h"

namespace {

constexpr int kPriorityNotRead = -1;
constexpr int kDefaultPriority = ANDROID_LOG_WARN;

// Plain and constant-initialised, so that lines from static constructors and destructors work too.
std::atomic<int> minimumPriority{kPriorityNotRead};
pthread_mutex_t sinkLock = PTHREAD_MUTEX_INITIALIZER;
HostLogSinkFunction sinkFunction = nullptr;
void* sinkContext = nullptr;

int priorityFromText(const char* text) {
    if (!text || !*text) return kDefaultPriority;
    const char* letters = "vdiwefs";
    if (const char* found = std::strchr(letters, text[0])) return ANDROID_LOG_VERBOSE + int(found - letters);
    int value = std::atoi(text);
    return value >= ANDROID_LOG_VERBOSE && value <= ANDROID_LOG_SILENT ? value : kDefaultPriority;
}

int currentMinimumPriority() {
    int priority = minimumPriority.load(std::memory_order_relaxed);
    if (priority == kPriorityNotRead) {
        priority = priorityFromText(std::getenv("YV_HOST_LOG_PRIORITY"));
        int expected = kPriorityNotRead;
        minimumPriority.compare_exchange_strong(expected, priority);
        priority = minimumPriority.load(std::memory_order_relaxed);
    }
    return priority;
}

char priorityLetter(int priority) {
    const char* letters = "??VDIWEFS";
    return priority >= 0 && priority <= ANDROID_LOG_SILENT ? letters[priority] : '?';
}

}  // namespace

extern "C" void hostLogSetMinimumPriority(int priority) {
    minimumPriority.store(priority);
}

extern "C" void hostLogSetSink(HostLogSinkFunction function, void* context) {
    pthread_mutex_lock(&sinkLock);
    sinkFunction = function;
    sinkContext = context;
    pthread_mutex_unlock(&sinkLock);
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    char small[1024];
    va_list args;
    va_start(args, fmt);
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(small, sizeof small, fmt, measure);
    va_end(measure);
    char* text = small;
    if (length < 0) {
        small[0] = '\0';
        length = 0;
    } else if (static_cast<size_t>(length) >= sizeof small) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (text) {
            std::vsnprintf(text, static_cast<size_t>(length) + 1, fmt, args);
        } else {
            text = small;
        }
    }
    va_end(args);

    pthread_mutex_lock(&sinkLock);
    if (sinkFunction) {
        sinkFunction(sinkContext, prio, tag ? tag : "", text);
    } else if (prio >= currentMinimumPriority()) {
        std::fprintf(stderr, "%c/%s: %s", priorityLetter(prio), tag ? tag : "", text);
    }
    pthread_mutex_unlock(&sinkLock);

    if (text != small) std::free(text);
    return length;
}
