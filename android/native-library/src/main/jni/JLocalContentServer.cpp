#include <jni.h>

#include <memory>

#include "JNIGuard.h"
#include "JNIHandle.h"
#include "JNIStringUtils.h"
#include "core/YVException.h"
#include "core/downloads/LocalContentServer.h"

using yv::core::YVException;
using yv::core::downloads::LocalContentServer;

namespace {

LocalContentServer* serverOf(JNIEnv* env, jobject self) {
    return requireHandle<LocalContentServer>(env, self, "LocalContentServer");
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_proxy_LocalContentServer_jniInit(JNIEnv* env, jobject self,
                                                                                      jstring path) {
    guardNative(env, [&] {
        if (getHandle<LocalContentServer>(env, self)) throw YVException("LocalContentServer is already open");
        auto server = std::make_unique<LocalContentServer>(JNIStringUtils::makeUtf8StringFromJstring(env, path));
        setHandle(env, self, server.get());
        server.release();
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_proxy_LocalContentServer_jniStart(JNIEnv* env, jobject self) {
    guardNative(env, [&] { serverOf(env, self)->start(); });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_proxy_LocalContentServer_jniStop(JNIEnv* env, jobject self) {
    guardNative(env, [&] { serverOf(env, self)->stop(); });
}

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_internal_proxy_LocalContentServer_jniGetLocalUrl(JNIEnv* env,
                                                                                                jobject self) {
    return guardNative<jstring>(
        env, nullptr, [&] { return JNIStringUtils::makeJstring(env, serverOf(env, self)->getLocalUrl()).release(); });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_proxy_LocalContentServer_jniClose(JNIEnv* env, jobject self) {
    guardNative(env, [&] {
        LocalContentServer* server = getHandle<LocalContentServer>(env, self);
        setHandle<void>(env, self, nullptr);
        if (!server) return;
        // A running server must stop before it is released; one that does not run refuses, which is fine here.
        try {
            server->stop();
        } catch (const std::exception&) {}
        delete server;
    });
}
}
