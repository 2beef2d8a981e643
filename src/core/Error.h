#pragma once

/// An error value with a code, a domain and texts, handed to failure events and thrown by the data store.
///
/// Built by Error::Builder and immutable afterwards, so an Error::Ptr may be read from any thread.
/// Its what() is empty: its content is read through the getters. An error may carry the error that
/// caused it; the chain getters look only at that underlying chain, never at the error itself.

#include <exception>
#include <memory>
#include <string>

#include "core/YVException.h"

namespace yv {

extern const std::string DefaultErrorDomain;
extern const std::string NetworkErrorDomain;
extern const std::string CErrorDomain;

class NetworkError;

class Error : public core::YVException {
public:
    using Ptr = std::shared_ptr<Error>;

    class Builder {
    public:
        explicit Builder(int code);
        Builder(const Builder& other);
        virtual ~Builder();

        Builder& setErrorDescription(std::string description);
        Builder& setErrorDomain(std::string domain);
        Builder& setLocalizedErrorDescription(std::string description);
        Builder& setUnderlyingError(Error::Ptr error);
        Builder& setException(const std::exception& cause);
        Builder& setContextData(std::shared_ptr<void> data);
        Error::Ptr build();

    private:
        friend class Error;

        int errorCode;
        std::string errorDomain;
        std::string errorDescription;
        std::string localizedErrorDescription;
        Error::Ptr underlyingError;
        std::exception exception;
        std::shared_ptr<void> contextData;
    };

    explicit Error(Builder& builder);
    ~Error() override;

    int getErrorCode() const;
    std::string getErrorDomain() const;
    std::string getErrorDescription() const;
    std::string getLocalizedErrorDescription() const;
    Error::Ptr getUnderlyingError() const;
    std::shared_ptr<NetworkError> getNetworkError() const;
    Error::Ptr getRootError() const;
    std::exception getException() const;
    std::shared_ptr<void> getContextData() const;

protected:
    Error();
    /// Takes over a copy of a builder of this or a derived kind.
    void holdBuilder(std::unique_ptr<Builder> copy);
    const Builder& heldBuilder() const { return *builder; }

private:
    std::unique_ptr<Builder> builder;
};

}  // namespace yv
