#include <gtest/gtest.h>

#include <map>
#include <string>

#include "JNIArrayList.h"
#include "JNIHashMap.h"
#include "JNIPendingException.h"
#include "JavaVM.h"
#include "core/YVException.h"

namespace {

using yv::test::jvmEnv;

std::map<std::string, std::string> readMap(JNIEnv* env, jobject map) {
    std::map<std::string, std::string> result;
    JNIHashMap wrapper(env, map);
    JNIIterator entries = wrapper.entrySet().iterator();
    while (entries.hasNext()) {
        JNIHashMap::JNIEntry entry(env, entries.next());
        result[entry.getKeyAsString()] = entry.getValueAsString();
    }
    return result;
}

int listSize(JNIEnv* env, jobject list) {
    jclass type = env->GetObjectClass(list);
    jint size = env->CallIntMethod(list, env->GetMethodID(type, "size", "()I"));
    if (env->ExceptionCheck()) return -1;
    env->DeleteLocalRef(type);
    return size;
}

TEST(JNIHashMap, PutsAndReadsBackStrings) {
    JNIEnv* env = jvmEnv();
    JNIHashMap map(env, 4);
    map.put("id", "7");
    map.put("name", "first");
    map.put("name", "second \xF0\x9F\x98\x80");
    map.put("empty", "");
    const auto read = readMap(env, map.getJObject());
    const std::map<std::string, std::string> expected{
        {"id", "7"}, {"name", "second \xED\xA0\xBD\xED\xB8\x80"}, {"empty", ""}};
    EXPECT_EQ(read, expected);
}

TEST(JNIHashMap, ReadsANullValueAsEmptyAndRefusesOtherTypes) {
    JNIEnv* env = jvmEnv();
    JNIHashMap map(env, 2);
    jclass mapClass = env->FindClass("java/util/HashMap");
    jmethodID put = env->GetMethodID(mapClass, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    jstring key = env->NewStringUTF("k");
    env->CallObjectMethod(map.getJObject(), put, key, nullptr);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(readMap(env, map.getJObject()), (std::map<std::string, std::string>{{"k", ""}}));

    jclass integerClass = env->FindClass("java/lang/Integer");
    jobject number = env->CallStaticObjectMethod(
        integerClass, env->GetStaticMethodID(integerClass, "valueOf", "(I)Ljava/lang/Integer;"), 5);
    ASSERT_FALSE(env->ExceptionCheck());
    env->CallObjectMethod(map.getJObject(), put, key, number);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_THROW(readMap(env, map.getJObject()), yv::core::YVException);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST(JNIIterator, EndsAtOnceOnAnEmptyMap) {
    JNIEnv* env = jvmEnv();
    JNIHashMap map(env, 0);
    EXPECT_FALSE(map.entrySet().iterator().hasNext());
}

TEST(JNIArrayList, AddsEveryElementInOrder) {
    JNIEnv* env = jvmEnv();
    JNIArrayList list(env);
    for (int i = 0; i < 3; ++i) {
        JNIHashMap map(env, 1);
        map.put("id", std::to_string(i));
        list.add(map.getJObject());
    }
    JNILocalRef<jobject> result(env, list.getObject());
    ASSERT_EQ(listSize(env, result.get()), 3);
    jclass listClass = env->GetObjectClass(result.get());
    jmethodID get = env->GetMethodID(listClass, "get", "(I)Ljava/lang/Object;");
    env->DeleteLocalRef(listClass);
    for (int i = 0; i < 3; ++i) {
        JNILocalRef<jobject> element(env, env->CallObjectMethod(result.get(), get, i));
        ASSERT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(readMap(env, element.get()), (std::map<std::string, std::string>{{"id", std::to_string(i)}}));
    }
}

TEST(JNIPendingException, IsThrownWhenAJavaCallFails) {
    JNIEnv* env = jvmEnv();
    env->FindClass("no/such/Class");
    EXPECT_THROW(JNIPendingException::throwIfPending(env), JNIPendingException);
    env->ExceptionClear();
    EXPECT_NO_THROW(JNIPendingException::throwIfPending(env));
}

}  // namespace
