#pragma once

/// Holds a Java exception that a callback into Java threw, until the native that runs the callback returns.
///
/// A callback runs inside a native (mostly Vantrel.jniProcessMessages) in the middle of native work
/// that must go on. So the callback takes the exception, clears it and keeps the first one here;
/// the outermost native on the thread throws it as it returns to Java, unless that native raises
/// an exception of its own, which wins. Any exception not thrown is logged and dropped. Per thread;
/// no lock. Scope marks a native on the stack of the calling thread.

#include <jni.h>

#include "core/Log.h"

class JNICallbackExceptions {
public:
    class Scope {
    public:
        explicit Scope(JNIEnv* env) : env(env) { ++depth; }
        ~Scope() {
            if (--depth == 0) throwKept(env);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JNIEnv* env;
    };

    /// Takes the pending Java exception, if there is one, and clears it. Only the first is kept.
    static void keepPending(JNIEnv* env) {
        if (!env->ExceptionCheck()) return;
        jthrowable thrown = env->ExceptionOccurred();
        env->ExceptionClear();
        if (kept) {
            YV_LOG_WARN(nullptr, "A further exception thrown by a Java callback is dropped");
        } else {
            kept = static_cast<jthrowable>(env->NewGlobalRef(thrown));
        }
        env->DeleteLocalRef(thrown);
    }

private:
    static void throwKept(JNIEnv* env) {
        if (!kept) return;
        jthrowable thrown = kept;
        kept = nullptr;
        if (env->ExceptionCheck()) {
            YV_LOG_WARN(nullptr,
                        "An exception thrown by a Java callback is dropped for the one that the native raises");
        } else {
            env->Throw(thrown);
        }
        env->DeleteGlobalRef(thrown);
    }

    inline static thread_local int depth = 0;
    inline static thread_local jthrowable kept = nullptr;
};
