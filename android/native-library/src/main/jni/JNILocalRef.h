#pragma once

/// One JNI local reference, deleted when the holder goes out of scope.
///
/// Lives only inside the native call, and on the thread, that made the reference. release() hands
/// the reference over (as a native's result, for instance) and leaves the holder empty. Deleting a
/// local reference is allowed while a Java exception is pending, so a holder may unwind at any time.

#include <jni.h>

#include <utility>

template <typename T>
class JNILocalRef {
public:
    JNILocalRef() = default;
    JNILocalRef(JNIEnv* env, T reference) : env(env), reference(reference) {}
    ~JNILocalRef() { reset(); }

    JNILocalRef(const JNILocalRef&) = delete;
    JNILocalRef& operator=(const JNILocalRef&) = delete;
    JNILocalRef(JNILocalRef&& other) noexcept : env(other.env), reference(other.release()) {}
    JNILocalRef& operator=(JNILocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env = other.env;
            reference = other.release();
        }
        return *this;
    }

    T get() const { return reference; }
    explicit operator bool() const { return reference != nullptr; }

    T release() { return std::exchange(reference, nullptr); }

    void reset() {
        if (reference) env->DeleteLocalRef(reference);
        reference = nullptr;
    }

private:
    JNIEnv* env = nullptr;
    T reference = nullptr;
};
