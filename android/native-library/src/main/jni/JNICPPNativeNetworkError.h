#pragma once

/// Builds the Java CPPNativeNetworkError object of a native NetworkError, adding its HTTP status and URL.
///
/// The same rules as its base: one native call, one thread, local references owned by the wrapper.

#include <jni.h>

#include <string>

#include "JNICPPNativeError.h"
#include "core/NetworkError.h"

class JNICPPNativeNetworkError : public JNICPPNativeError {
public:
    JNICPPNativeNetworkError(JNIEnv* env, jobject object);
    JNICPPNativeNetworkError(JNIEnv* env, const yv::NetworkError& error);
    ~JNICPPNativeNetworkError() override;

    void setHTTPStatusCode(int status);
    void setUrl(const std::string& url);

    jclass getClass(JNIEnv* env) override;

protected:
    void setMethodIds() override;

    jmethodID setHttpStatusCodeMethod = nullptr;
    jmethodID setUrlMethod = nullptr;
};
