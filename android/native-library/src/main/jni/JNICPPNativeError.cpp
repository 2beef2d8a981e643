#include "JNICPPNativeError.h"

#include "JNINativeErrorFactory.h"
#include "JNIPendingException.h"
#include "JNIStringUtils.h"

namespace {
constexpr const char* kErrorClass = "com/yorvane/cpp/exposed/error/cpp/CPPNativeError";
}

JNICPPNativeError::JNICPPNativeError(JNIEnv* env) {
    init(env);
}

JNICPPNativeError::JNICPPNativeError(JNIEnv* env, jobject object) {
    init(env);
    j_object = JNILocalRef<jobject>(env, env->NewLocalRef(object));
    errorClass = JNILocalRef<jclass>(env, getClass(env));
    setMethodIds();
}

JNICPPNativeError::JNICPPNativeError(JNIEnv* env, const yv::Error& error) {
    init(env);
    errorClass = JNILocalRef<jclass>(env, getClass(env));
    setMethodIds();
    createObject();
    setErrorInfo(error);
}

JNICPPNativeError::~JNICPPNativeError() = default;

void JNICPPNativeError::init(JNIEnv* environment) {
    env = environment;
}

jclass JNICPPNativeError::getClass(JNIEnv* environment) {
    jclass found = environment->FindClass(kErrorClass);
    JNIPendingException::throwIfPending(environment);
    return found;
}

void JNICPPNativeError::setMethodIds() {
    auto method = [this](const char* name, const char* signature) {
        jmethodID id = env->GetMethodID(errorClass.get(), name, signature);
        JNIPendingException::throwIfPending(env);
        return id;
    };
    constructor = method("<init>", "()V");
    setErrorCodeMethod = method("setErrorCode", "(I)V");
    setDomainMethod = method("setDomain", "(Ljava/lang/String;)V");
    setDescriptionMethod = method("setDescription", "(Ljava/lang/String;)V");
    setLocalizedDescriptionMethod = method("setLocalizedDescription", "(Ljava/lang/String;)V");
    setUnderlyingErrorMethod = method("setUnderlyingError", "(Lcom/yorvane/cpp/exposed/error/cpp/CPPNativeError;)V");
}

void JNICPPNativeError::createObject() {
    j_object = JNILocalRef<jobject>(env, env->NewObject(errorClass.get(), constructor));
    JNIPendingException::throwIfPending(env);
}

void JNICPPNativeError::setErrorInfo(const yv::Error& error) {
    setErrorCode(error.getErrorCode());
    setDomain(error.getErrorDomain());
    setDescription(error.getErrorDescription());
    setLocalizedDescription(error.getLocalizedErrorDescription());
    if (yv::Error::Ptr underlying = error.getUnderlyingError()) setUnderlyingError(*underlying);
}

void JNICPPNativeError::setErrorCode(int code) {
    env->CallVoidMethod(j_object.get(), setErrorCodeMethod, static_cast<jint>(code));
    JNIPendingException::throwIfPending(env);
}

void JNICPPNativeError::setDomain(const std::string& domain) {
    callWithString(setDomainMethod, domain);
}

void JNICPPNativeError::setDescription(const std::string& description) {
    callWithString(setDescriptionMethod, description);
}

void JNICPPNativeError::setLocalizedDescription(const std::string& description) {
    callWithString(setLocalizedDescriptionMethod, description);
}

void JNICPPNativeError::setUnderlyingError(const yv::Error& error) {
    std::shared_ptr<JNICPPNativeError> child = createJNINativeError(env, error);
    env->CallVoidMethod(j_object.get(), setUnderlyingErrorMethod, child->getJObject());
    JNIPendingException::throwIfPending(env);
}

void JNICPPNativeError::callWithString(jmethodID method, const std::string& text) {
    JNILocalRef<jstring> javaText = JNIStringUtils::makeJstring(env, text);
    env->CallVoidMethod(j_object.get(), method, javaText.get());
    JNIPendingException::throwIfPending(env);
}
