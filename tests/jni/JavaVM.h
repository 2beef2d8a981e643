#pragma once

/// One Java VM for the whole test program, created with -Xcheck:jni and the SDK's jar on its class path.
///
/// Made on the first call of env(), on the thread that runs the tests; tests run on that thread.
/// Each test runs inside a local frame, so the references it leaves are freed before the next.

#include <jni.h>

#include <string>

namespace yv::test {

JNIEnv* jvmEnv();

/// The UTF-16 code units of a Java string.
std::u16string javaChars(JNIEnv* env, jstring text);

/// Calls a method without arguments that returns a String, e.g. "getDescription".
std::u16string callStringGetter(JNIEnv* env, jobject object, const char* method);

int callIntGetter(JNIEnv* env, jobject object, const char* method);

jobject callObjectGetter(JNIEnv* env, jobject object, const char* method, const char* signature);

bool isInstanceOf(JNIEnv* env, jobject object, const char* className);

}  // namespace yv::test
