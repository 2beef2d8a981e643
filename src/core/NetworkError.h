#pragma once

/// An Error of the network domain that also carries the HTTP status and the URL of the failed request.
///
/// Whatever domain its builder had, a NetworkError reports "NetworkErrorDomain". A status that was
/// never set reads 204.

#include <memory>
#include <string>

#include "core/Error.h"

namespace yv {

class NetworkError : public Error {
public:
    using Ptr = std::shared_ptr<NetworkError>;

    class Builder : public Error::Builder {
    public:
        explicit Builder(int code);
        Builder(const Builder& other);
        ~Builder() override;

        // The base's setters again, returning this builder, so that a chain ends in this build().
        Builder& setErrorDescription(std::string description);
        Builder& setErrorDomain(std::string domain);
        Builder& setLocalizedErrorDescription(std::string description);
        Builder& setUnderlyingError(Error::Ptr error);
        Builder& setException(const std::exception& cause);
        Builder& setContextData(std::shared_ptr<void> data);

        Builder& setUrl(std::string url);
        Builder& setHttpStatusCode(int status);
        std::shared_ptr<NetworkError> build();

    private:
        friend class NetworkError;

        int httpStatusCode;
        std::string url;
    };

    explicit NetworkError(Builder& builder);
    ~NetworkError() override;

    int getHttpStatusCode() const;
    std::string getUrl() const;
    const Builder& getBuilder() const;
};

}  // namespace yv
