/* A liblog.so for scripts/link-device: the log functions that the library calls, so that a link
 * with --no-undefined, as the NDK's toolchain links, can tell whether anything else is missing. */
#include <android/log.h>

#include <stdarg.h>
#include <stdio.h>

int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    fprintf(stderr, "%d/%s: ", prio, tag ? tag : "");
    int length = vfprintf(stderr, fmt, args);
    va_end(args);
    return length;
}
