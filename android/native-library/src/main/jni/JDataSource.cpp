#include <jni.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "JNIArrayList.h"
#include "JNIGuard.h"
#include "JNIHandle.h"
#include "JNIHashMap.h"
#include "JNILocalRef.h"
#include "JNIPendingException.h"
#include "JNIStringUtils.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/YVException.h"
#include "core/dataaccess/Criteria.h"
#include "core/dataaccess/SQLiteDataSource.h"

using yv::core::YVException;
using yv::core::dataaccess::Criteria;
using yv::core::dataaccess::DataSource;
using yv::core::dataaccess::SQLiteDataSource;

namespace {

constexpr const char* kJavaClass = "DataSource";

std::string callPathMethod(JNIEnv* env, jobject object, const char* className, const char* method,
                           const char* signature) {
    JNILocalRef<jclass> type(env, env->FindClass(className));
    JNIPendingException::throwIfPending(env);
    jmethodID id = env->GetMethodID(type.get(), method, signature);
    JNIPendingException::throwIfPending(env);
    JNILocalRef<jobject> result(env, env->CallObjectMethod(object, id));
    JNIPendingException::throwIfPending(env);
    if (!result) throw YVException(std::string(className) + "." + method + " returned null");
    return JNIStringUtils::makeUtf8StringFromJstring(env, static_cast<jstring>(result.get()));
}

std::string filesDirectory(JNIEnv* env, jobject context) {
    JNILocalRef<jclass> contextClass(env, env->FindClass("android/content/Context"));
    JNIPendingException::throwIfPending(env);
    jmethodID getFilesDir = env->GetMethodID(contextClass.get(), "getFilesDir", "()Ljava/io/File;");
    JNIPendingException::throwIfPending(env);
    JNILocalRef<jobject> directory(env, env->CallObjectMethod(context, getFilesDir));
    JNIPendingException::throwIfPending(env);
    if (!directory) throw YVException("Context.getFilesDir returned null");
    return callPathMethod(env, directory.get(), "java/io/File", "getAbsolutePath", "()Ljava/lang/String;");
}

// The search from a Java Criteria: a copy of its own test with its siblings shared, so that the
// Java object's criterion is left as it is. None when the Java object is null or closed.
Criteria::Ptr searchCriteria(JNIEnv* env, jobject javaCriteria) {
    Criteria* criteria = getHandle<Criteria>(env, javaCriteria);
    if (!criteria) return nullptr;
    Criteria::Ptr search = Criteria::create(criteria->getValue1(), criteria->getValue2(), criteria->getValueOperator());
    for (const auto& sibling : criteria->getSiblings()) search->combine(sibling.first, sibling.second);
    return search;
}

// Room for every entry of the row without the HashMap growing.
int mapCapacityFor(size_t entries) {
    return static_cast<int>(entries + entries / 3 + 1);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_dataaccess_DataSource_jniInit(JNIEnv* env, jobject self,
                                                                                  jstring name, jobject context) {
    guardNative(env, [&] {
        YV_LOG_INFO(nullptr, "Initializing DataSource instance ...");
        if (getHandle<SQLiteDataSource>(env, self)) throw YVException("DataSource is already open");
        if (!context) throw YVException("DataSource needs a Context, and it is null");
        const std::string directory = filesDirectory(env, context);
        YV_LOG_INFO(nullptr, "Absolute Path : %s", directory.c_str());
        const std::string fullPath = directory + "/" + JNIStringUtils::makeUtf8StringFromJstring(env, name);
        YV_LOG_INFO(nullptr, "Full Path : %s", fullPath.c_str());
        auto store = std::make_unique<SQLiteDataSource>(fullPath);
        setHandle(env, self, store.get());
        store.release();
    });
}

JNIEXPORT jobject JNICALL Java_com_yorvane_cpp_exposed_dataaccess_DataSource_jniGet(JNIEnv* env, jobject self,
                                                                                    jstring groupName,
                                                                                    jobject criteria) {
    return guardNative<jobject>(env, nullptr, [&]() -> jobject {
        SQLiteDataSource* store = requireHandle<SQLiteDataSource>(env, self, kJavaClass);
        JNIArrayList list(env);
        DataSource::RowCollection rows;
        try {
            const std::string group = JNIStringUtils::makeStringFromJstring(env, groupName);
            YV_LOG_DEBUG(nullptr, "Getting data for groupName=%s group name length=%d", group.c_str(),
                         static_cast<int>(group.size()));
            rows = store->Get(group, searchCriteria(env, criteria));
        } catch (const JNIPendingException&) {
            throw;
        } catch (const yv::Error::Ptr& error) {
            YV_LOG_WARN(nullptr, "Catching yv:Error::Ptr %s, returning empty arraylist",
                        error ? error->getErrorDescription().c_str() : "");
            return list.getObject();
        } catch (const std::exception& exception) {
            YV_LOG_WARN(nullptr, "Catching std::exception %s, returning empty arraylist", exception.what());
            return list.getObject();
        }
        YV_LOG_INFO(nullptr, "[JNI Fetched %d rows ...", static_cast<int>(rows.size()));
        for (const auto& row : rows) {
            JNIHashMap map(env, mapCapacityFor(row->size()));
            for (const auto& entry : *row) map.put(entry.first, entry.second);
            list.add(map.getJObject());
        }
        return list.getObject();
    });
}

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_exposed_dataaccess_DataSource_jniPersist(JNIEnv* env, jobject self,
                                                                                        jstring groupName,
                                                                                        jobject map) {
    return guardNative<jstring>(env, nullptr, [&] {
        SQLiteDataSource* store = requireHandle<SQLiteDataSource>(env, self, kJavaClass);
        auto row = std::make_shared<DataSource::Row>();
        row->max_load_factor(1.0f);
        JNIHashMap javaMap(env, map);
        JNIIterator entries = javaMap.entrySet().iterator();
        while (entries.hasNext()) {
            JNIHashMap::JNIEntry entry(env, entries.next());
            const std::string key = entry.getKeyAsString();
            const std::string value = entry.getValueAsString();
            YV_LOG_INFO(nullptr, "Key=%s, Value=%s", key.c_str(), value.c_str());
            (*row)[key] = value;
        }
        try {
            const std::string id = store->Persist(JNIStringUtils::makeStringFromJstring(env, groupName), row);
            return JNIStringUtils::makeJstring(env, id).release();
        } catch (const JNIPendingException&) {
            throw;
        } catch (const yv::Error::Ptr& error) {
            YV_LOG_ERROR(nullptr, "[JNI Error persisting a new row! yv::Error=%s",
                         error ? error->getErrorDescription().c_str() : "");
            throw;
        } catch (const std::exception& exception) {
            YV_LOG_ERROR(nullptr, "[JNI Error persisting a new row! Error=%s", exception.what());
            throw;
        }
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_dataaccess_DataSource_jniDeleteRow(JNIEnv* env, jobject self,
                                                                                       jstring rowId) {
    guardNative(env, [&] {
        SQLiteDataSource* store = requireHandle<SQLiteDataSource>(env, self, kJavaClass);
        store->Delete(JNIStringUtils::makeStringFromJstring(env, rowId));
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_dataaccess_DataSource_jniClose(JNIEnv* env, jobject self) {
    guardNative(env, [&] {
        if (SQLiteDataSource* store = getHandle<SQLiteDataSource>(env, self)) {
            setHandle<void>(env, self, nullptr);
            delete store;
        }
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_dataaccess_DataSource_jniPurge(JNIEnv* env, jobject self) {
    guardNative(env, [&] {
        SQLiteDataSource* store = getHandle<SQLiteDataSource>(env, self);
        if (!store) {
            YV_LOG_ERROR(nullptr, "Cannot purge on null Sqlite DataSource, the file is not deleted!");
            throw YVException("Fail to get Sqlite DataSource for purge!");
        }
        store->purge();
        setHandle<void>(env, self, nullptr);
        delete store;
    });
}
}
