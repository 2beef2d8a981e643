#include <jni.h>

#include "JNIGuard.h"
#include "JNIStringUtils.h"
#include "core/Core.h"
#include "core/Log.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_core_Vantrel_jniInit(JNIEnv* env, jclass) {
    guardNative(env, [] {
        YV_LOG_DEBUG(nullptr, "jniInit");
        yv::Core::getInstance()->initializeResources();
    });
}

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_exposed_core_Vantrel_jniGetVersion(JNIEnv* env, jclass) {
    return guardNative<jstring>(env, nullptr, [env] {
        return JNIStringUtils::makeJstring(env, yv::Core::getInstance()->getVersion()).release();
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_core_Vantrel_jniProcessMessages(JNIEnv* env, jclass) {
    guardNative(env, [] { yv::Core::getInstance()->processMessages(); });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_core_Vantrel_jniDispose(JNIEnv* env, jclass) {
    guardNative(env, [] {
        YV_LOG_DEBUG(nullptr, "jniDispose");
        yv::Core::getInstance()->releaseResources();
    });
}
}
