/*
 * Calls the JNI native that runs queued tasks as a plain function and checks its limit per call
 * and its handling of exceptions. The tests share the main queue of the one Core instance, so each
 * first runs what is already waiting, then posts its own tasks.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "JNILocalRef.h"
#include "JavaVM.h"
#include "core/Core.h"
#include "core/concurrent/AsyncQueue.h"

extern "C" {
void Java_com_yorvane_cpp_exposed_core_Vantrel_jniProcessMessages(JNIEnv* env, jclass);
}

namespace {

using yv::test::jvmEnv;

void post(std::function<void()> task) {
    yv::Core::getInstance()->getMainQueue()->queue(std::move(task));
}

void processMessages(JNIEnv* env) {
    Java_com_yorvane_cpp_exposed_core_Vantrel_jniProcessMessages(env, nullptr);
}

TEST(VantrelNatives, ProcessMessagesRunsAtMost128TasksACall) {
    JNIEnv* env = jvmEnv();
    processMessages(env);
    int ran = 0;
    for (int i = 0; i < 200; ++i) post([&ran] { ++ran; });
    processMessages(env);
    // The remaining 72 tasks wait for the next call, which also ends their use of the local `ran`.
    EXPECT_EQ(ran, 128);
    processMessages(env);
    EXPECT_EQ(ran, 200);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST(VantrelNatives, ATaskThatThrowsEndsTheCallWithARuntimeExceptionAndTheRestStayQueued) {
    JNIEnv* env = jvmEnv();
    processMessages(env);
    int ran = 0;
    post([] { throw std::runtime_error("task failed \xFF"); });
    post([&ran] { ++ran; });
    processMessages(env);
    ASSERT_TRUE(env->ExceptionCheck());
    JNILocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    // Cleared before the checks below, because most JNI functions must not be called while an
    // exception is pending.
    env->ExceptionClear();
    EXPECT_TRUE(yv::test::isInstanceOf(env, thrown.get(), "java/lang/RuntimeException"));
    EXPECT_EQ(yv::test::callStringGetter(env, thrown.get(), "getMessage"), u"task failed \uFFFD");
    EXPECT_EQ(ran, 0);
    processMessages(env);
    EXPECT_EQ(ran, 1);
}

}  // namespace
