#pragma once

/// Raises a Java RuntimeException from native code.
///
/// The exception is left pending: the caller returns to Java at once, making no further JNI call.
/// The message may be any native text (see JNIStringUtils). When a Java exception is already
/// pending it stays, being the first cause; throwException then does nothing.

#include <jni.h>

#include <string>

#include "JNILocalRef.h"
#include "JNIStringUtils.h"

class JNIExceptionHelper {
public:
    static void throwException(JNIEnv* env, const std::string& message) noexcept {
        if (env->ExceptionCheck()) return;
        try {
            JNILocalRef<jclass> runtimeException(env, env->FindClass("java/lang/RuntimeException"));
            JNIPendingException::throwIfPending(env);
            jmethodID constructor = env->GetMethodID(runtimeException.get(), "<init>", "(Ljava/lang/String;)V");
            JNIPendingException::throwIfPending(env);
            JNILocalRef<jstring> text = JNIStringUtils::makeJstring(env, message);
            JNILocalRef<jobject> exception(env, env->NewObject(runtimeException.get(), constructor, text.get()));
            JNIPendingException::throwIfPending(env);
            env->Throw(static_cast<jthrowable>(exception.get()));
        } catch (...) {
            // A Java exception (an OutOfMemoryError, most likely) is pending in place of ours.
        }
    }
};
