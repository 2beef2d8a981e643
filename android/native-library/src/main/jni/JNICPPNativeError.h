#pragma once

/// Builds the Java CPPNativeError object of a native Error, with the whole chain of its underlying errors.
///
/// Made and used inside one native call, on its thread, with that call's environment. The wrapper
/// owns the local references to its class and its Java object; the object outlives the wrapper
/// only where Java holds it (as a parent's underlying error, or as a callback's argument while the
/// call runs). A failing JNI call throws JNIPendingException with the Java exception pending.

#include <jni.h>

#include <string>

#include "JNIClass.h"
#include "JNILocalRef.h"
#include "core/Error.h"

class JNICPPNativeError : public JNIClass {
public:
    JNICPPNativeError(JNIEnv* env, jobject object);
    JNICPPNativeError(JNIEnv* env, const yv::Error& error);
    virtual ~JNICPPNativeError();

    void setErrorInfo(const yv::Error& error);
    void setErrorCode(int code);
    void setDomain(const std::string& domain);
    void setDescription(const std::string& description);
    void setLocalizedDescription(const std::string& description);
    void setUnderlyingError(const yv::Error& error);

    jobject getJObject() const { return j_object.get(); }
    jclass getClass(JNIEnv* env) override;

protected:
    explicit JNICPPNativeError(JNIEnv* env);
    void init(JNIEnv* env);
    virtual void setMethodIds();
    /// A new object of the class already taken, made with its constructor without arguments.
    void createObject();
    void callWithString(jmethodID method, const std::string& text);

    JNILocalRef<jobject> j_object;
    JNILocalRef<jclass> errorClass;
    jmethodID constructor = nullptr;
    jmethodID setErrorCodeMethod = nullptr;
    jmethodID setDomainMethod = nullptr;
    jmethodID setDescriptionMethod = nullptr;
    jmethodID setLocalizedDescriptionMethod = nullptr;
    jmethodID setUnderlyingErrorMethod = nullptr;
    JNIEnv* env = nullptr;
};
