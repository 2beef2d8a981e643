#include "core/downloads/UrlReference.h"

#include "core/utils/UrlText.h"

namespace yv::core::downloads {

namespace {

std::string withoutUserInfo(const std::string& authority) {
    const auto at = authority.rfind('@');
    return at == std::string::npos ? authority : authority.substr(at + 1);
}

}  // namespace

UrlReference::Components UrlReference::split(const std::string& reference) {
    return utils::urltext::split(reference);
}

std::string UrlReference::resolve(const std::string& base, const std::string& reference) {
    return utils::urltext::resolve(base, reference);
}

std::string UrlReference::requestTarget(const std::string& absolute) {
    return utils::urltext::requestTarget(absolute);
}

std::string UrlReference::origin(const std::string& absolute) {
    const auto parts = split(absolute);
    return parts.scheme + "://" + withoutUserInfo(parts.authority);
}

}  // namespace yv::core::downloads
