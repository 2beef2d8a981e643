#pragma once

/// A new Java ArrayList, filled from native code and handed to Java as a native's result.
///
/// Valid only inside the native call, and on the thread, that made it. It holds its class and the
/// list as local references; getObject() hands the list over and leaves the wrapper without it.

#include <jni.h>

#include "JNILocalRef.h"
#include "JNIPendingException.h"

class JNIArrayList {
public:
    explicit JNIArrayList(JNIEnv* env) : env(env) {
        listClass = JNILocalRef<jclass>(env, env->FindClass("java/util/ArrayList"));
        JNIPendingException::throwIfPending(env);
        constructor = env->GetMethodID(listClass.get(), "<init>", "()V");
        JNIPendingException::throwIfPending(env);
        list = JNILocalRef<jobject>(env, env->NewObject(listClass.get(), constructor));
        JNIPendingException::throwIfPending(env);
        addMethod = env->GetMethodID(listClass.get(), "add", "(Ljava/lang/Object;)Z");
        JNIPendingException::throwIfPending(env);
    }

    jboolean add(jobject element) {
        jboolean added = env->CallBooleanMethod(list.get(), addMethod, element);
        JNIPendingException::throwIfPending(env);
        return added;
    }

    jobject getObject() { return list.release(); }

private:
    JNILocalRef<jobject> list;
    JNILocalRef<jclass> listClass;
    jmethodID constructor = nullptr;
    jmethodID addMethod = nullptr;
    JNIEnv* env;
};
