// A native of the tests alone: hands a signature key to the library, as an application's start-up would.
#include <jni.h>

#include "core/secure/KeySettings.h"

extern "C" JNIEXPORT void JNICALL Java_com_yorvane_cpp_tests_TestKeys_setSignatureKey(JNIEnv* env, jclass,
                                                                                      jbyteArray key) {
    yv::core::secure::KeySettings::Key bytes{};
    if (env->GetArrayLength(key) != static_cast<jsize>(bytes.size())) return;
    env->GetByteArrayRegion(key, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    if (env->ExceptionCheck()) return;
    yv::core::secure::KeySettings::setSignatureKey(bytes);
}
