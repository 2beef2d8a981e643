/*
 * Sends one HTTP/1.0 GET over a Connection and turns the bytes that come back into body pieces,
 * closed by one finish or one failure unless the owner shuts the request down first. The
 * constructor derives the request texts, execute() queues the request and subscribes, and the
 * three connection handlers do the rest. Reply bytes gather in head until its blank line has come;
 * status line, headers and length are checked before a body byte is passed on. The handlers share
 * the ended flag, which is set before a closing event is raised and makes later handler calls
 * return at once.
 */
#include "core/network/NetworkRequest.h"

#include <cctype>
#include <cstring>
#include <ostream>

#include "core/Log.h"
#include "core/NetworkError.h"
#include "core/YVException.h"
#include "core/utils/StringUtils.h"

namespace yv::core::network {

namespace {

constexpr int kTransportFailure = 203;
constexpr int kStatusFailure = 205;
// The limit counts the blank line too. The failure text in processResponseHead spells the number
// out, so the two change together.
constexpr size_t kMaxHeadSize = 64 * 1024;

// The position just after the blank line that ends a head, searched from `from` on, or npos.
// A line may end in CR LF or in a bare LF.
size_t findEndOfHead(const std::string& text, size_t from) {
    // In "a\r\n\r\nB" the first LF is at 2, CR and LF follow at 3 and 4, and the result is 5, the
    // index of "B".
    for (size_t i = text.find('\n', from); i != std::string::npos; i = text.find('\n', i + 1)) {
        if (i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') return i + 3;
    }
    return std::string::npos;
}

// Strips a whole run of line ends, not just one, so it also takes the blank line off the end of a
// header block.
std::string withoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

std::string trimmed(const std::string& text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(start, end - start);
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    // Equal sizes keep b[i] inside its string in the loop below.
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Calls visit(name, value) for every header line with a name before its first colon; the value
// is everything after that colon, as received.
template <typename Visit>
void forEachHeaderLine(const std::string& rawHeaders, Visit visit) {
    for (const std::string& raw : utils::splitString(rawHeaders, '\n')) {
        const std::string line = withoutLineEnd(raw);
        const size_t colon = line.find(':');
        // "A:b:c" is visited as "A" and "b:c"; a line without a colon, or one starting with it, is
        // passed over.
        if (colon == std::string::npos || colon == 0) continue;
        visit(line.substr(0, colon), line.substr(colon + 1));
    }
}

// Digits only: a sign or a blank, which std::stoll would accept, is refused here.
bool isDecimal(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

NetworkRequest::NetworkRequest(utils::Url::Ptr url) : url(std::move(url)) {
    // The parameter of the same name has been moved from, so the member must be named through
    // this.
    if (!this->url) YV_THROW_LOGGED(nullptr, "No URL to request");
    // The reference is asked for as written: the text rebuilt from decoded components would name
    // another resource wherever a reserved character was escaped or a query had an empty value.
    urlText = this->url->reference();
    const utils::Url sent(urlText);
    const bool secure = sent.scheme() == "https";
    const std::string host = sent.host();
    const std::string port = sent.port();
    requestTarget = sent.request_target();
    // With https, port "443" gives a bare host and "8443" gives "host:8443". The Connection still
    // gets the port as parsed, and chooses the default itself when it is empty.
    const bool defaultPort = port.empty() || port == (secure ? "443" : "80");
    hostHeader = defaultPort ? host : host + ":" + port;
    YV_LOG_DEBUG(this, "ctor");
    // Made last: if an earlier line throws, the destructor does not run, and no Connection is left
    // without its close().
    connection = std::make_shared<Connection>(host, secure, port);
}

NetworkRequest::~NetworkRequest() {
    // The connection's steps can keep it alive beyond this object, and its subscribers hold a bare
    // this; close() drops them while the members still exist.
    shutDown();
    YV_LOG_DEBUG(this, "dtor");
}

void NetworkRequest::execute() {
    YV_LOG_DEBUG(this, "Executing request %p to fecth=%s using connection %p", static_cast<void*>(this),
                 urlText.c_str(), static_cast<void*>(connection.get()));
    // The buffer must be filled and the events subscribed before connect(), whose steps run on
    // other threads.
    std::ostream request(&connection->getRequestBuffer());
    request << "GET " << requestTarget << " HTTP/1.0\r\n"
            << "Host: " << hostHeader << "\r\n"
            << "Accept: */*\r\n"
            << "Connection: close\r\n\r\n";

    connection->connectionErrorEvent += [this](Connection*, std::error_code error) { handleConnectionError(error); };
    connection->connectionCompletedEvent += [this](Connection*) { handleConnectionComplete(); };
    connection->connectionDataEvent += [this](Connection*, std::shared_ptr<Piece> piece, unsigned int length) {
        handleConnectionData(std::move(piece), length);
    };
    connection->connect();
}

void NetworkRequest::abort() {
    YV_LOG_DEBUG(this, "Aborting request for URL=%s ", urlText.c_str());
    shutDown();
}

void NetworkRequest::shutDown() {
    // Lets handleConnectionData see that a subscriber aborted from inside the data event. A second
    // call, such as abort() followed by the destructor, finds the connection closed and does
    // nothing more.
    shutDownByOwner = true;
    connection->close();
}

long long NetworkRequest::getContentLength() const {
    return headComplete ? contentLength : -1;
}

bool NetworkRequest::isFinished() {
    // The connection sets its own flag on a network thread, so this can be true while the last
    // events still wait on the main queue.
    return ended || connection->isFinished();
}

utils::Url::Ptr NetworkRequest::getUrl() {
    return url;
}

std::unordered_map<std::string, std::string>& NetworkRequest::getHeaders() {
    return headers;
}

// Every raise below is the last use of this request: a subscriber may destroy it.
void NetworkRequest::handleConnectionData(std::shared_ptr<Piece> piece, unsigned int length) {
    if (ended) return;
    if (!headComplete) {
        std::string failure;
        const unsigned int taken = processResponseHead(*piece, length, failure);
        if (!failure.empty()) {
            failWithTransportError(failure);
            return;
        }
        // Head bytes are no body: until the head is whole, nothing reaches the subscribers, so that the
        // fetcher's inactivity limit bounds the whole head and not each of its bytes.
        if (!headComplete) return;
        const int status = utils::stringToType<int>(statusCode);
        // A redirect such as 301 ends as a failure too.
        if (status < 200 || status > 299) {
            failWithStatus(status);
            return;
        }
        // HTTP/1.0 decodes no transfer coding: its framing would be taken for the body.
        if (namesHeader("Transfer-Encoding")) {
            failWithTransportError("The reply has a Transfer-Encoding, which is not decoded");
            return;
        }
        // With 300 head bytes in a piece of 1000, the other 700 move to the front and length
        // becomes 700. If the head ends exactly with the piece, length is 0 and the data event
        // still goes out, with no bytes.
        shiftArrayLeftBy(*piece, taken, length);
        length -= taken;
    }
    // The sign is tested before the cast, which would turn a negative length into a huge one. With
    // a length of 10 and 8 bytes delivered, a piece of 5 fails the request and none of it is
    // passed on.
    if (contentLength >= 0 && bodyBytes + length > static_cast<unsigned long long>(contentLength)) {
        failWithTransportError("The reply has more than its " + std::to_string(contentLength) + " body bytes");
        return;
    }
    bodyBytes += length;
    // A reply whose body has reached its Content-Length is whole, whether or not the origin closes.
    const bool whole = contentLength >= 0 && bodyBytes == static_cast<unsigned long long>(contentLength);
    if (whole) {
        ended = true;
        connection->close();
    }
    // The data event may destroy this request. The local weak pointer then still tells so, and it
    // must be asked before shutDownByOwner, which is a member.
    const std::weak_ptr<char> alive = lifetime;
    requestDataEvent(this, std::move(piece), length);
    // A subscriber that aborted or released the request wants no further event.
    if (whole && !alive.expired() && !shutDownByOwner) requestFinishedEvent(this);
}

unsigned int NetworkRequest::processResponseHead(Piece& piece, unsigned int length, std::string& failure) {
    static const char kTooLong[] = "The reply head is longer than 65536 bytes";
    const size_t before = head.size();
    head.append(piece.data(), length);
    // The blank line may be split between pieces, as "\n\r" and "\n", so the search steps back
    // over the last two bytes already held.
    const size_t end = findEndOfHead(head, before >= 2 ? before - 2 : 0);
    if (end == std::string::npos) {
        if (head.size() > kMaxHeadSize) failure = kTooLong;
        return length;
    }
    if (end > kMaxHeadSize) {
        failure = kTooLong;
        return length;
    }
    // The whole piece was appended, so body bytes behind the head are cut off here; they remain in
    // the piece.
    head.resize(end);
    headComplete = true;

    const size_t statusEnd = head.find('\n');
    if (!processStatusLine(withoutLineEnd(head.substr(0, statusEnd)))) {
        failure = "The reply has no valid status line";
        return length;
    }
    rawHeaders = withoutLineEnd(head.substr(statusEnd + 1));
    splitHeadersIntoKeyValues();
    if (!readContentLength()) {
        failure = "The reply has an invalid Content-Length";
        return length;
    }
    // Only this piece's share of the head: with 100 bytes held before and the head ending at 130,
    // it is 30. On the failure paths the caller does not use the count.
    return static_cast<unsigned int>(end - before);
}

bool NetworkRequest::processStatusLine(const std::string& line) {
    const std::vector<std::string> tokens = utils::splitString(line, ' ');
    if (tokens.size() < 2 || tokens[0].compare(0, 5, "HTTP/") != 0) return false;
    if (tokens[1].size() != 3 || !isDecimal(tokens[1])) return false;
    statusCode = tokens[1];
    statusReason.clear();
    // "HTTP/1.1 404 Not Found" leaves "Not Found " with a blank at its end; a line without a
    // reason leaves it empty.
    for (size_t i = 2; i < tokens.size(); ++i) statusReason += tokens[i] + " ";
    return true;
}

void NetworkRequest::splitHeadersIntoKeyValues() {
    // Names keep their received spelling and values their leading blank, and a repeated name keeps
    // its last value. Checks that must ignore case therefore walk rawHeaders instead of this map.
    forEachHeaderLine(rawHeaders, [this](const std::string& name, const std::string& value) { headers[name] = value; });
}

bool NetworkRequest::readContentLength() {
    bool valid = true;
    forEachHeaderLine(rawHeaders, [&](const std::string& name, const std::string& rawValue) {
        if (!valid || !equalsIgnoringCase(trimmed(name), "Content-Length")) return;
        const std::string value = trimmed(rawValue);
        // Eighteen digits always fit a long long, so std::stoll cannot throw for range.
        const bool number = isDecimal(value) && value.size() <= 18;
        const long long parsed = number ? std::stoll(value) : -1;
        // Repeated lengths must agree: 5 and 5 pass, 5 and 6 make the reply invalid.
        if (!number || (contentLength >= 0 && contentLength != parsed)) {
            valid = false;
            return;
        }
        contentLength = parsed;
    });
    return valid;
}

bool NetworkRequest::namesHeader(const char* name) const {
    bool found = false;
    forEachHeaderLine(rawHeaders, [&](const std::string& lineName, const std::string&) {
        found = found || equalsIgnoringCase(trimmed(lineName), name);
    });
    return found;
}

void NetworkRequest::shiftArrayLeftBy(Piece& piece, unsigned int count, unsigned int length) {
    if (count == 0) return;
    // The ranges may overlap, hence memmove. count must not exceed length, or the unsigned
    // difference would wrap.
    std::memmove(piece.data(), piece.data() + count, length - count);
}

void NetworkRequest::handleConnectionComplete() {
    if (ended) return;
    if (!headComplete) {
        failWithTransportError(head.empty() ? "The server sent no reply" : "The reply ended inside its head");
        return;
    }
    // Without a Content-Length the end of the stream is the end of the body, so only a stated
    // length can show that bytes are lacking.
    if (contentLength >= 0 && bodyBytes < static_cast<unsigned long long>(contentLength)) {
        failWithTransportError("The reply ended after " + std::to_string(bodyBytes) + " of " +
                               std::to_string(contentLength) + " body bytes");
        return;
    }
    ended = true;
    requestFinishedEvent(this);
}

void NetworkRequest::handleConnectionError(std::error_code error) {
    if (ended) return;
    failWithTransportError(error.message());
}

void NetworkRequest::failWithTransportError(const std::string& message) {
    const std::string description = "Url: " + urlText + " error description:" + message;
    raiseFailure(NetworkError::Builder(kTransportFailure).setErrorDescription(description).setUrl(urlText).build());
}

void NetworkRequest::failWithStatus(int status) {
    raiseFailure(NetworkError::Builder(kStatusFailure)
                     .setErrorDescription(statusReason)
                     .setUrl(urlText)
                     .setHttpStatusCode(status)
                     .build());
}

void NetworkRequest::raiseFailure(Error::Ptr error) {
    // Set before the event, so a subscriber that asks isFinished() already gets true.
    ended = true;
    // A failure before the end of the stream stops the reading; one after it leaves the close to the owner.
    if (!connection->isFinished()) connection->close();
    requestFailedEvent(this, std::move(error));
}

}  // namespace yv::core::network
