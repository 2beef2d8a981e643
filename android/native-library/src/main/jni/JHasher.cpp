#include <jni.h>

#include <string>

#include "JNIGuard.h"
#include "JNIStringUtils.h"
#include "core/secure/Hasher.h"

using yv::core::secure::Hasher;

namespace {

// The digest is over the modified UTF-8 bytes that Java hands out for the text.
template <typename Digest>
jstring digestOf(JNIEnv* env, jstring text, Digest digest) {
    return guardNative<jstring>(env, nullptr, [&] {
        return JNIStringUtils::makeJstring(env, digest(JNIStringUtils::makeStringFromJstring(env, text))).release();
    });
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_exposed_security_Hasher_jniMD5(JNIEnv* env, jclass, jstring text) {
    return digestOf(env, text, [](std::string bytes) { return Hasher::md5(std::move(bytes)); });
}

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_exposed_security_Hasher_jniSHA256(JNIEnv* env, jclass, jstring text) {
    return digestOf(env, text, [](std::string bytes) { return Hasher::sha256(std::move(bytes)); });
}

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_exposed_security_Hasher_jniSHA512(JNIEnv* env, jclass, jstring text) {
    return digestOf(env, text, [](std::string bytes) { return Hasher::sha512(std::move(bytes)); });
}
}
