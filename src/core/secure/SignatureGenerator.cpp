#include "core/secure/SignatureGenerator.h"

#include <vector>

#include "core/secure/HmacSHA256.h"
#include "core/secure/KeySettings.h"

namespace yv {
namespace core {
namespace secure {

std::string SignatureGenerator::generate(std::string data) {
    const KeySettings::Key signatureKey = KeySettings::signatureKey();
    std::vector<char> key(signatureKey.begin(), signatureKey.end());
    std::vector<char> message(data.begin(), data.end());
    return HmacSHA256::make(message, key);
}

}  // namespace secure
}  // namespace core
}  // namespace yv
