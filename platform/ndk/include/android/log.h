#pragma once

/// The part of Android's log interface that the library uses, written from what it calls.
///
/// On a desktop, platform/host/AndroidLog.cpp implements it: lines go to standard error from the
/// warning priority up, and platform/host/HostLog.h turns the threshold up or down and lets tests
/// capture lines. scripts/link-device links against platform/ndk/liblog.c instead.

#ifdef __cplusplus
extern "C" {
#endif

typedef enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT,
    ANDROID_LOG_VERBOSE,
    ANDROID_LOG_DEBUG,
    ANDROID_LOG_INFO,
    ANDROID_LOG_WARN,
    ANDROID_LOG_ERROR,
    ANDROID_LOG_FATAL,
    ANDROID_LOG_SILENT,
} android_LogPriority;

int __android_log_print(int prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif
