#pragma once

/// Thrown by native code when a JNI call left a Java exception pending.
///
/// It carries nothing: the Java exception itself is the message. The guard around every native
/// catches it and returns to Java at once, making no further JNI call, so Java sees that exception.
/// Every JNI call that may raise a Java exception is followed by throwIfPending.

#include <jni.h>

#include <exception>

class JNIPendingException : public std::exception {
public:
    const char* what() const noexcept override { return "a Java exception is pending"; }

    static void throwIfPending(JNIEnv* env) {
        if (env->ExceptionCheck()) throw JNIPendingException();
    }
};
