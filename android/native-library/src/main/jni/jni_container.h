#pragma once

/// What the "nativeHandle" field of a Java object holds when native callbacks must reach that object:
/// a global reference to the Java object and the native object.
///
/// It owns neither: the native that deletes the holder releases the global reference and deletes
/// the native object first.

#include <jni.h>

template <typename T>
class jni_container {
public:
    jni_container(jobject j_object, T* c_object) : j_object(j_object), c_object(c_object) {}

    jobject getJObject() const { return j_object; }
    T* getCObject() const { return c_object; }

private:
    jobject j_object;
    T* c_object;
};
