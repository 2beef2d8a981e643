#include <jni.h>

#include <memory>

#include "JNIGuard.h"
#include "JNIHandle.h"
#include "JNIStringUtils.h"
#include "core/Log.h"
#include "core/YVException.h"
#include "core/dataaccess/Criteria.h"

using yv::core::YVException;
using yv::core::dataaccess::Criteria;

extern "C" {

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_dataaccess_Criteria_jniInit(JNIEnv* env, jobject self,
                                                                                jstring value1, jstring value2,
                                                                                jint valueOperator) {
    guardNative(env, [&] {
        if (getHandle<Criteria>(env, self)) throw YVException("Criteria is already made");
        auto criteria = std::make_unique<Criteria>(JNIStringUtils::makeStringFromJstring(env, value1),
                                                   JNIStringUtils::makeStringFromJstring(env, value2),
                                                   static_cast<Criteria::ValueOperator>(valueOperator));
        setHandle(env, self, criteria.get());
        criteria.release();
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_dataaccess_Criteria_jniCombine(JNIEnv* env, jobject self,
                                                                                   jobject other,
                                                                                   jint criteriaOperator) {
    guardNative(env, [&] {
        Criteria* criteria = requireHandle<Criteria>(env, self, "Criteria");
        if (!other) throw YVException("The Criteria to combine is null");
        Criteria* added = requireHandle<Criteria>(env, other, "The Criteria to combine");
        criteria->combine(Criteria::create(added->getValue1(), added->getValue2(), added->getValueOperator()),
                          static_cast<Criteria::CriteriaOperator>(criteriaOperator));
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_exposed_dataaccess_Criteria_jniClose(JNIEnv* env, jobject self) {
    guardNative(env, [&] {
        Criteria* criteria = getHandle<Criteria>(env, self);
        if (!criteria) {
            YV_LOG_WARN(nullptr, "Cannot find Criteria object referneced from %p", static_cast<void*>(self));
            return;
        }
        setHandle<void>(env, self, nullptr);
        delete criteria;
    });
}
}
