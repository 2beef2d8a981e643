#include "JNINativeErrorFactory.h"

std::shared_ptr<JNICPPNativeError> makeNativeError(JNIEnv* env, const yv::Error& error) {
    return std::make_shared<JNICPPNativeError>(env, error);
}

std::shared_ptr<JNICPPNativeNetworkError> makeNativeNetworkError(JNIEnv* env, const yv::NetworkError& error) {
    return std::make_shared<JNICPPNativeNetworkError>(env, error);
}

std::shared_ptr<JNICPPNativeError> createJNINativeError(JNIEnv* env, const yv::Error& error) {
    if (const auto* network = dynamic_cast<const yv::NetworkError*>(&error))
        return makeNativeNetworkError(env, *network);
    return makeNativeError(env, error);
}
