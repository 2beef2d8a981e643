#include "core/NetworkError.h"

namespace yv {

namespace {
constexpr int kStatusNeverSet = 204;
// A literal, which no exit destroys while another thread builds an error.
const char* const NetworkDomainText = "NetworkErrorDomain";
}  // namespace

NetworkError::Builder::Builder(int code) : Error::Builder(code), httpStatusCode(kStatusNeverSet) {}

NetworkError::Builder::Builder(const Builder& other) = default;

NetworkError::Builder::~Builder() = default;

NetworkError::Builder& NetworkError::Builder::setErrorDescription(std::string description) {
    Error::Builder::setErrorDescription(std::move(description));
    return *this;
}

NetworkError::Builder& NetworkError::Builder::setErrorDomain(std::string domain) {
    Error::Builder::setErrorDomain(std::move(domain));
    return *this;
}

NetworkError::Builder& NetworkError::Builder::setLocalizedErrorDescription(std::string description) {
    Error::Builder::setLocalizedErrorDescription(std::move(description));
    return *this;
}

NetworkError::Builder& NetworkError::Builder::setUnderlyingError(Error::Ptr error) {
    Error::Builder::setUnderlyingError(std::move(error));
    return *this;
}

NetworkError::Builder& NetworkError::Builder::setException(const std::exception& cause) {
    Error::Builder::setException(cause);
    return *this;
}

NetworkError::Builder& NetworkError::Builder::setContextData(std::shared_ptr<void> data) {
    Error::Builder::setContextData(std::move(data));
    return *this;
}

NetworkError::Builder& NetworkError::Builder::setUrl(std::string text) {
    url = std::move(text);
    return *this;
}

NetworkError::Builder& NetworkError::Builder::setHttpStatusCode(int status) {
    httpStatusCode = status;
    return *this;
}

std::shared_ptr<NetworkError> NetworkError::Builder::build() {
    return std::make_shared<NetworkError>(*this);
}

NetworkError::NetworkError(Builder& source) {
    auto copy = std::make_unique<Builder>(source);
    copy->setErrorDomain(NetworkDomainText);
    holdBuilder(std::move(copy));
}

NetworkError::~NetworkError() = default;

const NetworkError::Builder& NetworkError::getBuilder() const {
    return static_cast<const Builder&>(heldBuilder());
}

int NetworkError::getHttpStatusCode() const {
    return getBuilder().httpStatusCode;
}

std::string NetworkError::getUrl() const {
    return getBuilder().url;
}

}  // namespace yv
