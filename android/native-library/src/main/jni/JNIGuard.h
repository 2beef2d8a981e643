#pragma once

/// The one conversion of native failures for every native: no exception leaves a native.
///
/// An Error::Ptr (or an Error thrown by value) becomes a Java RuntimeException with the error's
/// description, any other std::exception one with its what() text; a pending Java exception is
/// left as it is. The native then returns its failure value. Runs on the calling Java thread.

#include <jni.h>

#include <exception>

#include "JNICallbackExceptions.h"
#include "JNIExceptionHelper.h"
#include "JNIPendingException.h"
#include "core/Error.h"

template <typename Body>
bool guardNative(JNIEnv* env, Body&& body) {
    JNICallbackExceptions::Scope scope(env);
    try {
        body();
        return true;
    } catch (const JNIPendingException&) {
    } catch (const yv::Error::Ptr& error) {
        JNIExceptionHelper::throwException(env, error ? error->getErrorDescription() : "Unknown error");
    } catch (const yv::Error& error) {
        JNIExceptionHelper::throwException(env, error.getErrorDescription());
    } catch (const std::exception& exception) {
        JNIExceptionHelper::throwException(env, exception.what());
    } catch (...) {
        JNIExceptionHelper::throwException(env, "Unknown native failure");
    }
    return false;
}

template <typename Result, typename Body>
Result guardNative(JNIEnv* env, Result onFailure, Body&& body) {
    Result result = onFailure;
    if (!guardNative(env, [&] { result = body(); })) return onFailure;
    return result;
}
