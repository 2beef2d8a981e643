#include <jni.h>

#include "JNIGuard.h"
#include "JNIStringUtils.h"
#include "core/secure/SignatureGenerator.h"

extern "C" {

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_exposed_security_SignatureGenerator_jniGenerateSignature(JNIEnv* env,
                                                                                                        jclass,
                                                                                                        jstring text) {
    return guardNative<jstring>(env, nullptr, [&] {
        const std::string data = JNIStringUtils::makeStringFromJstring(env, text);
        return JNIStringUtils::makeJstring(env, yv::core::secure::SignatureGenerator::generate(data)).release();
    });
}
}
