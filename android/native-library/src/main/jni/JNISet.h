#pragma once

/// A Java Set, read through its iterator.
///
/// Valid only inside the native call, and on the thread, that made it. Owns the local reference to
/// the set it was given. A null iterator, which only a set of the application's own can give, is
/// refused with a YVException.

#include <jni.h>

#include <utility>

#include "JNIIterator.h"
#include "JNILocalRef.h"
#include "JNIPendingException.h"
#include "core/YVException.h"

class JNISet {
public:
    JNISet(JNIEnv* env, JNILocalRef<jobject> set) : set(std::move(set)), env(env) {
        setClass = JNILocalRef<jclass>(env, env->FindClass("java/util/Set"));
        JNIPendingException::throwIfPending(env);
        iteratorMethod = env->GetMethodID(setClass.get(), "iterator", "()Ljava/util/Iterator;");
        JNIPendingException::throwIfPending(env);
    }

    JNIIterator iterator() {
        JNILocalRef<jobject> result(env, env->CallObjectMethod(set.get(), iteratorMethod));
        JNIPendingException::throwIfPending(env);
        if (!result) throw yv::core::YVException("The set's iterator is null");
        return JNIIterator(env, std::move(result));
    }

private:
    JNILocalRef<jobject> set;
    jmethodID iteratorMethod = nullptr;
    JNILocalRef<jclass> setClass;
    JNIEnv* env;
};
