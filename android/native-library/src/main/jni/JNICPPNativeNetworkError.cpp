#include "JNICPPNativeNetworkError.h"

#include "JNIPendingException.h"

namespace {
constexpr const char* kNetworkErrorClass = "com/yorvane/cpp/exposed/error/cpp/CPPNativeNetworkError";
}

JNICPPNativeNetworkError::JNICPPNativeNetworkError(JNIEnv* env, jobject object) : JNICPPNativeError(env) {
    j_object = JNILocalRef<jobject>(env, env->NewLocalRef(object));
    errorClass = JNILocalRef<jclass>(env, getClass(env));
    setMethodIds();
}

JNICPPNativeNetworkError::JNICPPNativeNetworkError(JNIEnv* env, const yv::NetworkError& error)
    : JNICPPNativeError(env) {
    errorClass = JNILocalRef<jclass>(env, getClass(env));
    setMethodIds();
    createObject();
    setErrorInfo(error);
    setHTTPStatusCode(error.getHttpStatusCode());
    setUrl(error.getUrl());
}

JNICPPNativeNetworkError::~JNICPPNativeNetworkError() = default;

jclass JNICPPNativeNetworkError::getClass(JNIEnv* environment) {
    jclass found = environment->FindClass(kNetworkErrorClass);
    JNIPendingException::throwIfPending(environment);
    return found;
}

void JNICPPNativeNetworkError::setMethodIds() {
    JNICPPNativeError::setMethodIds();
    setHttpStatusCodeMethod = env->GetMethodID(errorClass.get(), "setHttpStatusCode", "(I)V");
    JNIPendingException::throwIfPending(env);
    setUrlMethod = env->GetMethodID(errorClass.get(), "setUrl", "(Ljava/lang/String;)V");
    JNIPendingException::throwIfPending(env);
}

void JNICPPNativeNetworkError::setHTTPStatusCode(int status) {
    env->CallVoidMethod(j_object.get(), setHttpStatusCodeMethod, static_cast<jint>(status));
    JNIPendingException::throwIfPending(env);
}

void JNICPPNativeNetworkError::setUrl(const std::string& url) {
    callWithString(setUrlMethod, url);
}
