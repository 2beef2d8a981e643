#include "JNINativeErrorFactory.h"

#include <gtest/gtest.h>

#include "JavaVM.h"
#include "core/Error.h"
#include "core/NetworkError.h"

namespace {

using yv::test::callIntGetter;
using yv::test::callObjectGetter;
using yv::test::callStringGetter;
using yv::test::isInstanceOf;
using yv::test::jvmEnv;

constexpr const char* kErrorClass = "com/yorvane/cpp/exposed/error/cpp/CPPNativeError";
constexpr const char* kNetworkErrorClass = "com/yorvane/cpp/exposed/error/cpp/CPPNativeNetworkError";
constexpr const char* kUnderlying = "()Lcom/yorvane/cpp/exposed/error/cpp/CPPNativeError;";

TEST(JNINativeError, BuildsANetworkErrorWithStatusAndUrl) {
    JNIEnv* env = jvmEnv();
    auto error = yv::NetworkError::Builder(205)
                     .setErrorDescription("Not Found \xFF \xED\xA0\x80")
                     .setUrl("http://origin/a.mpd")
                     .setHttpStatusCode(404)
                     .build();
    auto wrapper = createJNINativeError(env, *error);
    jobject object = wrapper->getJObject();
    ASSERT_TRUE(isInstanceOf(env, object, kNetworkErrorClass));
    EXPECT_EQ(callIntGetter(env, object, "getErrorCode"), 205);
    EXPECT_EQ(callStringGetter(env, object, "getDomain"), u"NetworkErrorDomain");
    EXPECT_EQ(callStringGetter(env, object, "getDescription"), u"Not Found \uFFFD \uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(callStringGetter(env, object, "getLocalizedDescription"), u"");
    EXPECT_EQ(callIntGetter(env, object, "getHttpStatusCode"), 404);
    EXPECT_EQ(callStringGetter(env, object, "getUrl"), u"http://origin/a.mpd");
    EXPECT_EQ(callObjectGetter(env, object, "getUnderlyingError", kUnderlying), nullptr);
}

TEST(JNINativeError, BuildsAPlainErrorWithoutUnderlyingError) {
    JNIEnv* env = jvmEnv();
    auto error = yv::Error::Builder(302).setErrorDescription("Cannot parse manifest").build();
    auto wrapper = createJNINativeError(env, *error);
    jobject object = wrapper->getJObject();
    EXPECT_TRUE(isInstanceOf(env, object, kErrorClass));
    EXPECT_FALSE(isInstanceOf(env, object, kNetworkErrorClass));
    EXPECT_EQ(callIntGetter(env, object, "getErrorCode"), 302);
    EXPECT_EQ(callStringGetter(env, object, "getDomain"), u"DefaultErrorDomain");
    EXPECT_EQ(callStringGetter(env, object, "getDescription"), u"Cannot parse manifest");
    EXPECT_EQ(callObjectGetter(env, object, "getUnderlyingError", kUnderlying), nullptr);
}

}  // namespace
