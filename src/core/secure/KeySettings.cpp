#include "core/secure/KeySettings.h"

#include <mutex>
#include <stdexcept>

#include "core/secure/BuiltInKeys.h"

namespace yv {
namespace core {
namespace secure {

namespace {

struct Slot {
    bool present;
    KeySettings::Key key;
};

struct Keys {
    std::mutex mutex;
    Slot signature{YV_BUILT_IN_SIGNATURE_KEY_PRESENT != 0, YV_BUILT_IN_SIGNATURE_KEY};
    Slot rights{YV_BUILT_IN_RIGHTS_KEY_PRESENT != 0, YV_BUILT_IN_RIGHTS_KEY};
};

Keys& keys() {
    static Keys instance;
    return instance;
}

void store(Slot Keys::*slot, const KeySettings::Key& key) {
    Keys& all = keys();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.*slot = Slot{true, key};
}

KeySettings::Key load(Slot Keys::*slot, const char* missing) {
    Keys& all = keys();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (!(all.*slot).present) throw std::runtime_error(missing);
    return (all.*slot).key;
}

}  // namespace

void KeySettings::setSignatureKey(const Key& key) {
    store(&Keys::signature, key);
}

void KeySettings::setRightsKey(const Key& key) {
    store(&Keys::rights, key);
}

KeySettings::Key KeySettings::signatureKey() {
    return load(&Keys::signature,
                "No signature key: configure the build with YV_SIGNATURE_KEY (32 hexadecimal digits) "
                "or hand one over with KeySettings::setSignatureKey at start-up");
}

KeySettings::Key KeySettings::rightsKey() {
    return load(&Keys::rights,
                "No rights key: configure the build with YV_RIGHTS_KEY (32 hexadecimal digits) "
                "or hand one over with KeySettings::setRightsKey at start-up");
}

}  // namespace secure
}  // namespace core
}  // namespace yv
