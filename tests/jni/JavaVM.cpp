#include "JavaVM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace yv::test {

namespace {

JavaVM* vm = nullptr;

JNIEnv* createVm() {
    static std::string classPath = std::string("-Djava.class.path=") + YV_SDK_JAR;
    std::vector<JavaVMOption> options(2);
    options[0].optionString = const_cast<char*>("-Xcheck:jni");
    options[1].optionString = const_cast<char*>(classPath.c_str());
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) std::abort();
    return env;
}

class LocalFrameListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { jvmEnv()->PushLocalFrame(16); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        JNIEnv* env = jvmEnv();
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            ADD_FAILURE() << "a Java exception was left pending";
        }
        env->PopLocalFrame(nullptr);
    }
};

// The VM ends before the program does, so that its periodic checks never meet the exit of the process.
class VmEnvironment : public ::testing::Environment {
    void TearDown() override {
        if (vm) vm->DestroyJavaVM();
        vm = nullptr;
    }
};

const bool listenerInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LocalFrameListener);
    ::testing::AddGlobalTestEnvironment(new VmEnvironment);
    return true;
}();

}  // namespace

JNIEnv* jvmEnv() {
    static JNIEnv* env = createVm();
    return env;
}

std::u16string javaChars(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return units;
}

std::u16string callStringGetter(JNIEnv* env, jobject object, const char* method) {
    jclass type = env->GetObjectClass(object);
    jmethodID id = env->GetMethodID(type, method, "()Ljava/lang/String;");
    env->DeleteLocalRef(type);
    auto text = static_cast<jstring>(env->CallObjectMethod(object, id));
    if (env->ExceptionCheck() || !text) return u"<null>";
    std::u16string result = javaChars(env, text);
    env->DeleteLocalRef(text);
    return result;
}

int callIntGetter(JNIEnv* env, jobject object, const char* method) {
    jclass type = env->GetObjectClass(object);
    jmethodID id = env->GetMethodID(type, method, "()I");
    env->DeleteLocalRef(type);
    jint value = env->CallIntMethod(object, id);
    return env->ExceptionCheck() ? -1 : value;
}

jobject callObjectGetter(JNIEnv* env, jobject object, const char* method, const char* signature) {
    jclass type = env->GetObjectClass(object);
    jmethodID id = env->GetMethodID(type, method, signature);
    env->DeleteLocalRef(type);
    jobject result = env->CallObjectMethod(object, id);
    return env->ExceptionCheck() ? nullptr : result;
}

bool isInstanceOf(JNIEnv* env, jobject object, const char* className) {
    jclass type = env->FindClass(className);
    bool result = type && env->IsInstanceOf(object, type);
    env->DeleteLocalRef(type);
    return result;
}

}  // namespace yv::test
