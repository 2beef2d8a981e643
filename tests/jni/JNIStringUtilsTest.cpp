#include "JNIStringUtils.h"

#include <gtest/gtest.h>

#include "JNIExceptionHelper.h"
#include "JavaVM.h"

namespace {

using yv::test::javaChars;
using yv::test::jvmEnv;

TEST(JNIStringUtils, MakesAJavaStringOfAnyNativeText) {
    const struct {
        const char* name;
        std::string native;
        std::u16string java;
    } cases[] = {
        {"ascii", "id-1", u"id-1"},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"four bytes", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
        {"a zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"modified zero", "a\xC0\x80z", std::u16string(u"a\0z", 3)},
        {"surrogates written one by one", "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
        {"a lone surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"a lone low surrogate", "\xED\xB0\x80z", u"\uFFFD\uFFFD\uFFFDz"},
        {"a high surrogate without its low one", "\xED\xA0\xBD\xE2\x82\xAC", u"\uFFFD\uFFFD\uFFFD\u20AC"},
        {"a pair the wrong way round", "\xED\xB8\x80\xED\xA0\xBD", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid byte", "a\xFFz", u"a\uFFFDz"},
        {"cut sequence", "a\xE2\x82", u"a\uFFFD"},
        {"cut sequence before ascii", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"overlong", "\xC1\xBF", u"\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", "\x80", u"\uFFFD"},
    };
    JNIEnv* env = jvmEnv();
    for (const auto& c : cases) {
        JNILocalRef<jstring> text = JNIStringUtils::makeJstring(env, c.native);
        EXPECT_EQ(javaChars(env, text.get()), c.java) << c.name;
    }
}

TEST(JNIStringUtils, GivesJavaTextBackUnchanged) {
    const std::u16string texts[] = {
        u"",
        u"plain",
        std::u16string(u"zero\0inside", 11),
        u"emoji \U0001F600 and \u00E9",
    };
    JNIEnv* env = jvmEnv();
    for (const auto& original : texts) {
        JNILocalRef<jstring> java(
            env, env->NewString(reinterpret_cast<const jchar*>(original.data()), jsize(original.size())));
        const std::string native = JNIStringUtils::makeStringFromJstring(env, java.get());
        EXPECT_EQ(JNIStringUtils::javaForm(native), native);
        JNILocalRef<jstring> back = JNIStringUtils::makeJstring(env, native);
        EXPECT_EQ(javaChars(env, back.get()), original);
    }
    EXPECT_EQ(JNIStringUtils::makeStringFromJstring(env, nullptr), "");
}

TEST(JNIStringUtils, NeverHandsJavaALoneSurrogate) {
    JNIEnv* env = jvmEnv();
    const std::u16string lone = std::u16string(1, char16_t(0xDC00)) + u"x" + std::u16string(1, char16_t(0xD83D));
    JNILocalRef<jstring> java(env, env->NewString(reinterpret_cast<const jchar*>(lone.data()), jsize(lone.size())));
    JNILocalRef<jstring> back =
        JNIStringUtils::makeJstring(env, JNIStringUtils::makeStringFromJstring(env, java.get()));
    EXPECT_EQ(javaChars(env, back.get()), u"\uFFFD\uFFFD\uFFFDx\uFFFD\uFFFD\uFFFD");
}

TEST(JNIStringUtils, JavaFormIsWhatJavaHandsBack) {
    JNIEnv* env = jvmEnv();
    for (const std::string native : {"\xF0\x9F\x98\x80", "bad\xFF", "caf\xC3\xA9"}) {
        JNILocalRef<jstring> java = JNIStringUtils::makeJstring(env, native);
        EXPECT_EQ(JNIStringUtils::makeStringFromJstring(env, java.get()), JNIStringUtils::javaForm(native));
    }
    EXPECT_EQ(JNIStringUtils::javaForm("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(JNIStringUtils, ReadsAPathAsUtf8AndAUrlWithItsNonAsciiBytesEscaped) {
    const struct {
        std::u16string java;
        const char* path;
        const char* url;
    } cases[] = {
        {u"/data/files/d.db", "/data/files/d.db", "/data/files/d.db"},
        {u"/x/caf\u00E9 \U0001F600.db", "/x/caf\xC3\xA9 \xF0\x9F\x98\x80.db", "/x/caf%C3%A9 %F0%9F%98%80.db"},
        {u"http://h/\u20AC?q=%41", "http://h/\xE2\x82\xAC?q=%41", "http://h/%E2%82%AC?q=%41"},
        {std::u16string(u"a\0b", 3), nullptr, nullptr},
        {std::u16string(1, char16_t(0xD83D)) + u"x", nullptr, nullptr},
        {u"x" + std::u16string(1, char16_t(0xDE00)), nullptr, nullptr},
    };
    JNIEnv* env = jvmEnv();
    for (const auto& c : cases) {
        JNILocalRef<jstring> java(env,
                                  env->NewString(reinterpret_cast<const jchar*>(c.java.data()), jsize(c.java.size())));
        if (!c.path) {
            EXPECT_THROW(JNIStringUtils::makeUtf8StringFromJstring(env, java.get()), yv::core::YVException);
            EXPECT_THROW(JNIStringUtils::makeUrlFromJstring(env, java.get()), yv::core::YVException);
            continue;
        }
        EXPECT_EQ(JNIStringUtils::makeUtf8StringFromJstring(env, java.get()), c.path);
        EXPECT_EQ(JNIStringUtils::makeUrlFromJstring(env, java.get()), c.url);
    }
    EXPECT_EQ(JNIStringUtils::makeUtf8StringFromJstring(env, nullptr), "");
}

TEST(JNIExceptionHelper, RaisesARuntimeExceptionWithAnyMessage) {
    JNIEnv* env = jvmEnv();
    JNIExceptionHelper::throwException(env, "bad \xFF reply \xF0\x9F\x98\x80");
    ASSERT_TRUE(env->ExceptionCheck());
    JNILocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    EXPECT_TRUE(yv::test::isInstanceOf(env, thrown.get(), "java/lang/RuntimeException"));
    EXPECT_EQ(yv::test::callStringGetter(env, thrown.get(), "getMessage"), u"bad \uFFFD reply \U0001F600");
}

}  // namespace
