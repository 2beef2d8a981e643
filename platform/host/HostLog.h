#pragma once

/// Controls of the desktop stand-in for Android's log.
///
/// By default lines of priority ANDROID_LOG_WARN and above are printed to standard error.
/// The environment variable YV_HOST_LOG_PRIORITY (a number 2 to 8, or one of v d i w e f s)
/// sets the threshold at the first line; hostLogSetMinimumPriority overrides it.
/// A sink receives every line, whatever the threshold, in place of standard error.
/// All functions are safe from any thread, also during static construction and destruction.

extern "C" {

typedef void (*HostLogSinkFunction)(void* context, int priority, const char* tag, const char* text);

void hostLogSetMinimumPriority(int priority);

/// Installs a sink, or removes it with a null function. Returns only once no line is being
/// written to the previous sink, so its context may be released afterwards.
void hostLogSetSink(HostLogSinkFunction function, void* context);
}
