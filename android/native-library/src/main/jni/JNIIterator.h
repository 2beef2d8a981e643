#pragma once

/// A Java Iterator that native code walks.
///
/// Valid only inside the native call, and on the thread, that made it. Owns the local reference to
/// the iterator it was given; each element that next() returns is a local reference of its own.

#include <jni.h>

#include <utility>

#include "JNILocalRef.h"
#include "JNIPendingException.h"

class JNIIterator {
public:
    JNIIterator(JNIEnv* env, JNILocalRef<jobject> iterator) : iterator(std::move(iterator)), env(env) {
        iteratorClass = JNILocalRef<jclass>(env, env->FindClass("java/util/Iterator"));
        JNIPendingException::throwIfPending(env);
        hasNextMethod = env->GetMethodID(iteratorClass.get(), "hasNext", "()Z");
        JNIPendingException::throwIfPending(env);
        nextMethod = env->GetMethodID(iteratorClass.get(), "next", "()Ljava/lang/Object;");
        JNIPendingException::throwIfPending(env);
    }

    bool hasNext() {
        jboolean more = env->CallBooleanMethod(iterator.get(), hasNextMethod);
        JNIPendingException::throwIfPending(env);
        return more != JNI_FALSE;
    }

    JNILocalRef<jobject> next() {
        JNILocalRef<jobject> element(env, env->CallObjectMethod(iterator.get(), nextMethod));
        JNIPendingException::throwIfPending(env);
        return element;
    }

private:
    JNILocalRef<jobject> iterator;
    jmethodID hasNextMethod = nullptr;
    jmethodID nextMethod = nullptr;
    JNILocalRef<jclass> iteratorClass;
    JNIEnv* env;
};
