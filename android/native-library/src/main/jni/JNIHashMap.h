#pragma once

/// A Java HashMap of strings: made by native code and filled, or given by Java and read.
///
/// Valid only inside the native call, and on the thread, that made it. A map that the wrapper made
/// is a local reference of its own, handed to a list or to Java with getJObject(); a map given by
/// Java stays Java's. Every string the wrapper makes is released right after its call, so filling
/// a map costs no local references beyond the map and its class. Keys and values that are read
/// must be Java strings or null, and a map's entry set must hand out entries; anything else is
/// refused with a YVException, since a JNI call on an object of the wrong kind would abort the VM.

#include <jni.h>

#include <string>
#include <utility>

#include "JNILocalRef.h"
#include "JNIPendingException.h"
#include "JNISet.h"
#include "JNIStringUtils.h"
#include "core/YVException.h"

class JNIHashMap {
public:
    class JNIEntry {
    public:
        JNIEntry(JNIEnv* env, JNILocalRef<jobject> entry) : entry(std::move(entry)), env(env) {
            entryClass = JNILocalRef<jclass>(env, env->FindClass("java/util/Map$Entry"));
            JNIPendingException::throwIfPending(env);
            getKeyMethod = env->GetMethodID(entryClass.get(), "getKey", "()Ljava/lang/Object;");
            JNIPendingException::throwIfPending(env);
            getValueMethod = env->GetMethodID(entryClass.get(), "getValue", "()Ljava/lang/Object;");
            JNIPendingException::throwIfPending(env);
            // A map of the application's own may hand out anything; calling Map.Entry methods on it would abort the VM.
            if (!this->entry || !env->IsInstanceOf(this->entry.get(), entryClass.get()))
                throw yv::core::YVException("A map entry is not a Map.Entry");
        }

        std::string getKeyAsString() { return stringOf(getKeyMethod, "key"); }
        std::string getValueAsString() { return stringOf(getValueMethod, "value"); }

    private:
        std::string stringOf(jmethodID method, const char* part) {
            JNILocalRef<jobject> object(env, env->CallObjectMethod(entry.get(), method));
            JNIPendingException::throwIfPending(env);
            if (!object) return std::string();
            JNILocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
            JNIPendingException::throwIfPending(env);
            if (!env->IsInstanceOf(object.get(), stringClass.get()))
                throw yv::core::YVException(std::string("A map ") + part + " is not a String");
            return JNIStringUtils::makeStringFromJstring(env, static_cast<jstring>(object.get()));
        }

        JNILocalRef<jobject> entry;
        JNILocalRef<jclass> entryClass;
        jmethodID getKeyMethod = nullptr;
        jmethodID getValueMethod = nullptr;
        JNIEnv* env;
    };

    JNIHashMap(JNIEnv* env, int capacity) {
        init(env);
        owned = JNILocalRef<jobject>(env, env->NewObject(mapClass.get(), constructor, static_cast<jint>(capacity)));
        JNIPendingException::throwIfPending(env);
        map = owned.get();
    }

    JNIHashMap(JNIEnv* env, jobject map) : map(map) {
        if (!map) throw yv::core::YVException("The map is null");
        init(env);
    }

    JNIHashMap(JNIHashMap&&) = default;

    void put(const std::string& key, const std::string& value) {
        JNILocalRef<jstring> javaKey = JNIStringUtils::makeJstring(env, key);
        JNILocalRef<jstring> javaValue = JNIStringUtils::makeJstring(env, value);
        JNILocalRef<jobject> previous(env, env->CallObjectMethod(map, putMethod, javaKey.get(), javaValue.get()));
        JNIPendingException::throwIfPending(env);
    }

    JNISet entrySet() {
        JNILocalRef<jobject> entries(env, env->CallObjectMethod(map, entrySetMethod));
        JNIPendingException::throwIfPending(env);
        if (!entries) throw yv::core::YVException("The map's entry set is null");
        return JNISet(env, std::move(entries));
    }

    jobject getJObject() const { return map; }

private:
    void init(JNIEnv* environment) {
        env = environment;
        mapClass = JNILocalRef<jclass>(env, env->FindClass("java/util/HashMap"));
        JNIPendingException::throwIfPending(env);
        entrySetMethod = env->GetMethodID(mapClass.get(), "entrySet", "()Ljava/util/Set;");
        JNIPendingException::throwIfPending(env);
        constructor = env->GetMethodID(mapClass.get(), "<init>", "(I)V");
        JNIPendingException::throwIfPending(env);
        putMethod = env->GetMethodID(mapClass.get(), "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
        JNIPendingException::throwIfPending(env);
    }

    jobject map = nullptr;
    JNILocalRef<jobject> owned;
    JNILocalRef<jclass> mapClass;
    jmethodID constructor = nullptr;
    jmethodID putMethod = nullptr;
    jmethodID entrySetMethod = nullptr;
    JNIEnv* env = nullptr;
};
