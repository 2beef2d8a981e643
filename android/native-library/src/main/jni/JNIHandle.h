#pragma once

/// The native object that a Java object owns, kept in its long field "nativeHandle".
///
/// The field holds the object's address (0 for none). Each native source file has its own copy of
/// these functions; nothing is cached, the field is looked up on every call. A Java object that
/// owns a native object is used from one thread at a time.

#include <jni.h>

#include <cstdint>
#include <string>

#include "JNILocalRef.h"
#include "JNIPendingException.h"
#include "core/YVException.h"

namespace {

inline jfieldID nativeHandleFieldId(JNIEnv* env, jobject object) {
    JNILocalRef<jclass> objectClass(env, env->GetObjectClass(object));
    jfieldID field = env->GetFieldID(objectClass.get(), "nativeHandle", "J");
    JNIPendingException::throwIfPending(env);
    return field;
}

template <typename T>
void setHandle(JNIEnv* env, jobject object, T* pointer) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    env->SetLongField(object, nativeHandleFieldId(env, object), static_cast<jlong>(address));
}

/// A null object (a Java argument that may be null) owns nothing.
template <typename T>
T* getHandle(JNIEnv* env, jobject object) {
    if (!object) return nullptr;
    const auto value = static_cast<std::uint64_t>(env->GetLongField(object, nativeHandleFieldId(env, object)));
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value));
}

/// The handle, or a YVException that names the class when the object owns nothing.
template <typename T>
T* requireHandle(JNIEnv* env, jobject object, const char* javaClass) {
    T* pointer = getHandle<T>(env, object);
    if (!pointer) throw yv::core::YVException(std::string(javaClass) + " is closed or was never opened");
    return pointer;
}

}  // namespace
