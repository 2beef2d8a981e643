#pragma once

/// Fetches one URL with one HTTP/1.0 GET over a connection of its own and hands the body, then the
/// outcome, to its subscribers.
///
/// Main-queue thread only, apart from isFinished(). The request owns its connection and closes it
/// when aborted or destroyed; after that no event of the request is raised. Subscribers see body
/// pieces (never a byte of the head; the first piece comes once the whole head has arrived, with
/// the body bytes that followed it, possibly none), then exactly one of the finished and the failed
/// event: only a whole 2xx reply finishes, at the end of the stream or, with a Content-Length, as soon
/// as the body has reached it, even while the origin keeps the connection open; a transport failure, a
/// reply without a valid head, a 2xx body shorter or longer than its Content-Length (no byte past that
/// length is passed on) or a 2xx head that names a Transfer-Encoding fails with 203; any other status
/// fails with 205 and that status as soon as the head is read. A subscriber may abort or release the
/// request from inside any of its events. No redirects, no chunked decoding, no retries, no timeouts.

#include <array>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>

#include "core/Error.h"
#include "core/event/Event.h"
#include "core/network/Connection.h"
#include "core/utils/Url.h"

namespace yv::core::network {

class NetworkRequest {
public:
    using Piece = Connection::Piece;

    explicit NetworkRequest(utils::Url::Ptr url);
    ~NetworkRequest();
    NetworkRequest(const NetworkRequest&) = delete;
    NetworkRequest& operator=(const NetworkRequest&) = delete;

    /// Sends the request and returns at once; called once.
    void execute();
    void abort();
    void shutDown();
    /// True once the exchange has failed or reached its end, possibly before the event is delivered.
    bool isFinished();
    /// The body length that the head announces once the whole head has arrived; -1 before, or without one.
    long long getContentLength() const;
    utils::Url::Ptr getUrl();
    /// The reply's header lines by name as received; a later line of a name replaces an earlier one.
    std::unordered_map<std::string, std::string>& getHeaders();

    Event<NetworkRequest, NetworkRequest*> requestFinishedEvent;
    Event<NetworkRequest, NetworkRequest*, Error::Ptr> requestFailedEvent;
    Event<NetworkRequest, NetworkRequest*, std::shared_ptr<Piece>, unsigned int> requestDataEvent;

private:
    void handleConnectionData(std::shared_ptr<Piece> piece, unsigned int length);
    void handleConnectionComplete();
    void handleConnectionError(std::error_code error);

    /// Collects the head from the front of the piece, however it is split over pieces; returns the
    /// bytes of the piece that belong to it, and says in failure why a head is unusable.
    unsigned int processResponseHead(Piece& piece, unsigned int length, std::string& failure);
    bool processStatusLine(const std::string& line);
    void splitHeadersIntoKeyValues();
    /// False when the head names a Content-Length that is no single number.
    bool readContentLength();
    /// True when a header line of the head has this name, in any letter case.
    bool namesHeader(const char* name) const;
    static void shiftArrayLeftBy(Piece& piece, unsigned int count, unsigned int length);

    void failWithTransportError(const std::string& message);
    void failWithStatus(int status);
    void raiseFailure(Error::Ptr error);

    utils::Url::Ptr url;
    /// The URL's reference: what is asked for and what errors name.
    std::string urlText;
    std::string hostHeader;
    std::string requestTarget;
    std::string rawHeaders;
    std::string statusCode;
    std::string statusReason;
    std::shared_ptr<Connection> connection;
    std::unordered_map<std::string, std::string> headers;
    std::string head;
    bool headComplete = false;
    bool ended = false;
    long long contentLength = -1;
    unsigned long long bodyBytes = 0;
    bool shutDownByOwner = false;
    /// Expires with the request, so that a raise can tell that a subscriber released it.
    std::shared_ptr<char> lifetime = std::make_shared<char>();
};

}  // namespace yv::core::network
