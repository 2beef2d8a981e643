#include "core/Error.h"

#include "core/NetworkError.h"

namespace yv {

namespace {
// The library itself uses these literals, which no exit destroys while another thread builds an error.
const char* const DefaultDomainText = "DefaultErrorDomain";
const char* const NetworkDomainText = "NetworkErrorDomain";
}  // namespace

const std::string DefaultErrorDomain = DefaultDomainText;
const std::string NetworkErrorDomain = NetworkDomainText;
const std::string CErrorDomain = "CErrorDomain";

Error::Builder::Builder(int code) : errorCode(code), errorDomain(DefaultDomainText) {}

Error::Builder::Builder(const Builder& other) = default;

Error::Builder::~Builder() = default;

Error::Builder& Error::Builder::setErrorDescription(std::string description) {
    errorDescription = std::move(description);
    return *this;
}

Error::Builder& Error::Builder::setErrorDomain(std::string domain) {
    errorDomain = std::move(domain);
    return *this;
}

Error::Builder& Error::Builder::setLocalizedErrorDescription(std::string description) {
    localizedErrorDescription = std::move(description);
    return *this;
}

Error::Builder& Error::Builder::setUnderlyingError(Error::Ptr error) {
    underlyingError = std::move(error);
    return *this;
}

Error::Builder& Error::Builder::setException(const std::exception& cause) {
    exception = cause;
    return *this;
}

Error::Builder& Error::Builder::setContextData(std::shared_ptr<void> data) {
    contextData = std::move(data);
    return *this;
}

Error::Ptr Error::Builder::build() {
    return std::make_shared<Error>(*this);
}

Error::Error() : core::YVException("") {}

Error::Error(Builder& source) : core::YVException(""), builder(std::make_unique<Builder>(source)) {}

Error::~Error() = default;

void Error::holdBuilder(std::unique_ptr<Builder> copy) {
    builder = std::move(copy);
}

int Error::getErrorCode() const {
    return builder->errorCode;
}

std::string Error::getErrorDomain() const {
    return builder->errorDomain;
}

std::string Error::getErrorDescription() const {
    return builder->errorDescription;
}

std::string Error::getLocalizedErrorDescription() const {
    if (!builder->localizedErrorDescription.empty() || !builder->underlyingError) {
        return builder->localizedErrorDescription;
    }
    return builder->underlyingError->getLocalizedErrorDescription();
}

Error::Ptr Error::getUnderlyingError() const {
    return builder->underlyingError;
}

std::shared_ptr<NetworkError> Error::getNetworkError() const {
    const Error::Ptr& underlying = builder->underlyingError;
    if (!underlying) return nullptr;
    if (underlying->getErrorDomain() == NetworkDomainText) return std::dynamic_pointer_cast<NetworkError>(underlying);
    return underlying->getNetworkError();
}

Error::Ptr Error::getRootError() const {
    Error::Ptr current = builder->underlyingError;
    while (current && current->getUnderlyingError()) current = current->getUnderlyingError();
    return current;
}

std::exception Error::getException() const {
    return builder->exception;
}

std::shared_ptr<void> Error::getContextData() const {
    return builder->contextData;
}

}  // namespace yv
