#pragma once

/// Answers the GET and HEAD requests of a player on the same device from an IOProvider.
///
/// create(), start(), stop(), getPort() and the destructor belong to the owner's thread;
/// answerRequest() and getResponseData() run on the server's own thread, one request at a time,
/// and keep nothing between requests. A request is answered only when its Host field (or the
/// authority of an absolute target) names this server on the loopback address: 127.0.0.1,
/// localhost or [::1], alone or with its port; any other gets 403, so that a web page that reaches
/// the port under a name of its own reads nothing. A path the provider has nothing for gets 404,
/// one "Range" of bytes 206 or 416, and a request that cannot be read 400 (an HTTP/1.1 request
/// without Host, a Content-Length that is not one decimal number among them); another method or a
/// transfer coding other than chunked gets 501. After those, after a head longer than
/// kMaxRequestHead bytes (431) and when the client asks for it, the connection closes. A provider
/// that throws gets its request a 500, and the server goes on serving. The destructor stops the
/// server thread before it lets go of the provider.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/network/localserver/IDataProvider.h"
#include "core/network/localserver/IOProvider.h"

namespace yv::core::network {

class HttpParser;
class SocketReader;

class LocalHttpServer : public IDataProvider {
public:
    /// The longest request head that is read, its blank line included.
    static constexpr size_t kMaxRequestHead = 16384;

    static std::shared_ptr<LocalHttpServer> create(IOProvider::Ptr provider);

    explicit LocalHttpServer(IOProvider::Ptr provider);
    ~LocalHttpServer() override;
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    size_t answerRequest(const char* data, size_t size, Reply& reply) override;
    /// The reply to the request at the front of the bytes as one vector, head and body; null while
    /// the head has not arrived whole.
    std::shared_ptr<std::vector<char>> getResponseData(const std::vector<char>& request);
    void printHeaders(HttpParser& parser);

    /// The port of the last start, -1 before the first.
    int getPort();
    /// True once the server listens on 127.0.0.1; false while it already runs or when it cannot listen.
    bool start();
    /// True once the server thread has ended; false when none runs.
    bool stop();

private:
    void answerParsed(HttpParser& parser, const std::string& head, Reply& reply);
    /// False when the provider threw; the failure is logged.
    bool askProvider(const std::string& uri, HttpParser& parser, utils::ByteSource::Ptr& body);
    bool namesThisServer(const std::string& host);

    std::shared_ptr<SocketReader> reader;
    IOProvider::Ptr provider;
};

}  // namespace yv::core::network
