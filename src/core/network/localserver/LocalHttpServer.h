#pragma once

/// Answers the GET and HEAD requests of a player on the same device from an IOProvider.
///
/// create(), start(), stop(), getPort() and the destructor belong to the owner's thread;
/// getResponseData() runs on the server's own thread, one request at a time, and keeps nothing
/// between requests. Every answered request gets status 200. A request that cannot be parsed, or
/// whose provider throws, gets no answer and its connection is closed; the server goes on serving.
/// The destructor stops the server thread before it lets go of the provider.

#include <memory>
#include <vector>

#include "core/network/localserver/IDataProvider.h"
#include "core/network/localserver/IOProvider.h"

namespace yv::core::network {

class HttpParser;
class SocketReader;

class LocalHttpServer : public IDataProvider {
public:
    static std::shared_ptr<LocalHttpServer> create(IOProvider::Ptr provider);

    explicit LocalHttpServer(IOProvider::Ptr provider);
    ~LocalHttpServer() override;
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::shared_ptr<std::vector<char>> getResponseData(const std::vector<char>& request) override;
    void printHeaders(HttpParser& parser);

    /// The port of the last start, -1 before the first.
    int getPort();
    /// True once the server listens on 127.0.0.1; false while it already runs or when it cannot listen.
    bool start();
    /// True once the server thread has ended; false when none runs.
    bool stop();

private:
    /// False when the provider threw; the failure is logged.
    bool askProvider(HttpParser& parser, std::shared_ptr<std::vector<char>>& body);

    std::shared_ptr<SocketReader> reader;
    IOProvider::Ptr provider;
};

}  // namespace yv::core::network
