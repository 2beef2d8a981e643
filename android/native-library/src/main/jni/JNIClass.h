#pragma once

/// Base of the wrappers that build one kind of Java object: it names the object's Java class.
///
/// Wrappers are owned through their concrete type, never deleted through this base.

#include <jni.h>

class JNIClass {
public:
    /// A new local reference to the class; a missing class leaves a Java exception pending.
    virtual jclass getClass(JNIEnv* env) = 0;

protected:
    ~JNIClass() = default;
};
