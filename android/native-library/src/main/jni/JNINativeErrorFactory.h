#pragma once

/// Chooses and builds the Java error object of a native error: a CPPNativeNetworkError for a
/// NetworkError, a CPPNativeError for any other.
///
/// Same thread and environment rules as the wrappers; each wrapper is released through its own type.

#include <jni.h>

#include <memory>

#include "JNICPPNativeError.h"
#include "JNICPPNativeNetworkError.h"

std::shared_ptr<JNICPPNativeError> makeNativeError(JNIEnv* env, const yv::Error& error);
std::shared_ptr<JNICPPNativeNetworkError> makeNativeNetworkError(JNIEnv* env, const yv::NetworkError& error);
std::shared_ptr<JNICPPNativeError> createJNINativeError(JNIEnv* env, const yv::Error& error);
