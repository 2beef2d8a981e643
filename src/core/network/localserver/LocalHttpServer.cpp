#include "core/network/localserver/LocalHttpServer.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

#include "core/Error.h"
#include "core/Log.h"
#include "core/YVException.h"
#include "core/network/localserver/ByteRange.h"
#include "core/network/localserver/HttpParser.h"
#include "core/network/localserver/HttpResponseHeader.h"
#include "core/network/localserver/SocketReader.h"
#include "core/utils/StringUtils.h"

namespace yv::core::network {

namespace {

constexpr int kOk = 200;
constexpr int kPartialContent = 206;
constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kRangeNotSatisfiable = 416;
constexpr int kHeadTooLarge = 431;
constexpr int kServerError = 500;
constexpr int kNotImplemented = 501;

// The names under which a player on this device reaches the loopback address.
const char* const kLoopbackHosts[] = {"127.0.0.1", "localhost", "[::1]"};

std::string lowerCase(std::string text) {
    return utils::toLower(text);
}

// Every value of the field, from all lines of the head: the parser keeps only the first lines, and
// a field name is matched whatever its case, as HTTP defines it.
std::vector<std::string> fieldValues(const std::string& head, const std::string& name) {
    std::vector<std::string> values;
    const std::string wanted = lowerCase(name);
    size_t line = head.find('\n');
    while (line != std::string::npos) {
        const size_t start = line + 1;
        line = head.find('\n', start);
        const std::string text = head.substr(start, line == std::string::npos ? std::string::npos : line - start);
        const auto colon = text.find(':');
        if (colon == std::string::npos || lowerCase(text.substr(0, colon)) != wanted) continue;
        values.push_back(utils::withoutBlanksAround(text.substr(colon + 1, text.find_last_not_of('\r') - colon)));
    }
    return values;
}

// Every line after the request line is a field: a name of visible characters, then a colon. A
// blank before the colon or a folded line may hide a field from one reader and not another (a
// "Host " that is no "Host"), so such a head is refused as HTTP asks.
bool hasWellFormedFields(const std::string& head) {
    // Blank lines before the request line are allowed and skipped, as the parser does.
    size_t line = head.find('\n', head.find_first_not_of("\r\n"));
    while (line != std::string::npos && line + 1 < head.size()) {
        const size_t start = line + 1;
        line = head.find('\n', start);
        const std::string text = head.substr(start, line == std::string::npos ? std::string::npos : line - start);
        if (text.empty() || text == "\r") continue;
        const auto colon = text.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        if (text.find_first_of(" \t") < colon) return false;
    }
    return true;
}

bool hasToken(const std::vector<std::string>& values, const std::string& token) {
    for (const auto& value : values) {
        size_t start = 0;
        for (;;) {
            const auto comma = value.find(',', start);
            if (lowerCase(utils::withoutBlanksAround(value.substr(start, comma - start))) == token) return true;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return false;
}

// A method is a token of HTTP's tchar set; one that is not GET or HEAD is a method this server does
// not implement, whatever its case, as methods are compared exactly.
bool isToken(const std::string& text) {
    static const std::string kSymbols = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || kSymbols.find(static_cast<char>(c)) != std::string::npos;
    });
}

bool isDecimal(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The length that the Content-Length fields give, "" for none; false when they are not one decimal
// number, in every field and list element alike, so that no two readers could take a body apart
// differently.
bool readContentLength(const std::vector<std::string>& values, std::string& length) {
    length.clear();
    for (const auto& value : values) {
        size_t start = 0;
        for (;;) {
            const auto comma = value.find(',', start);
            std::string number = utils::withoutBlanksAround(value.substr(start, comma - start));
            if (!isDecimal(number)) return false;
            number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
            if (!length.empty() && number != length) return false;
            length = number;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}

// Every coding of the Transfer-Encoding fields is chunked, the one this server can take apart.
bool onlyChunked(const std::vector<std::string>& values) {
    for (const auto& value : values) {
        size_t start = 0;
        for (;;) {
            const auto comma = value.find(',', start);
            if (lowerCase(utils::withoutBlanksAround(value.substr(start, comma - start))) != "chunked") return false;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}

// The authority and the path of an absolute-form target ("http://host:port/path?query"), the path
// "/" when it has none; false for a target of another form.
bool splitAbsoluteTarget(const std::string& target, std::string& authority, std::string& path) {
    static const std::string kScheme = "http://";
    if (target.size() < kScheme.size() || lowerCase(target.substr(0, kScheme.size())) != kScheme) return false;
    const auto end = target.find_first_of("/?", kScheme.size());
    authority = target.substr(kScheme.size(), end == std::string::npos ? std::string::npos : end - kScheme.size());
    path = end == std::string::npos ? "/" : target.substr(end);
    if (path[0] == '?') path.insert(0, "/");
    return true;
}

bool isHttp1(const std::string& version) {
    return version.size() == 8 && version.compare(0, 7, "HTTP/1.") == 0 &&
           std::isdigit(static_cast<unsigned char>(version[7]));
}

void refuse(Reply& reply, int status) {
    YV_LOG_DEBUG(nullptr, "Refusing a request with %d", status);
    reply = Reply{};
    reply.head = composeHttpHeader(0, status, "", false);
    reply.closeAfter = true;
}

}  // namespace

std::shared_ptr<LocalHttpServer> LocalHttpServer::create(IOProvider::Ptr provider) {
    return std::make_shared<LocalHttpServer>(std::move(provider));
}

LocalHttpServer::LocalHttpServer(IOProvider::Ptr provider)
    : reader(std::make_shared<SocketReader>(this)), provider(std::move(provider)) {
    if (!this->provider) YV_THROW_LOGGED(nullptr, "LocalHttpServer needs an IOProvider");
}

LocalHttpServer::~LocalHttpServer() {
    // The reader's thread calls back into this server and its provider: it must have ended first.
    // A stop() that cannot wake the thread returns false; releasing the reader waits until it can.
    reader.reset();
    provider.reset();
}

size_t LocalHttpServer::answerRequest(const char* data, size_t size, Reply& reply) {
    HttpParser parser;
    const size_t scanned = std::min(size, kMaxRequestHead);
    const int headLength =
        parser.validateHeaderLength(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned int>(scanned));
    if (headLength == 0 && size < kMaxRequestHead) return 0;
    if (headLength <= 0) {
        refuse(reply, headLength == 0 ? kHeadTooLarge : kBadRequest);
        return size;
    }
    const auto length = static_cast<size_t>(headLength);
    if (!parser.parseHttpHeader(data, static_cast<unsigned int>(length))) {
        YV_LOG_DEBUG(nullptr, "Failed to parse HTTP request headers!");
        const bool otherMethod = isToken(parser.getRequestMethodStr()) && isHttp1(parser.getHttpHeader().version);
        refuse(reply, otherMethod ? kNotImplemented : kBadRequest);
        return length;
    }
    answerParsed(parser, std::string(data, length), reply);
    return length;
}

void LocalHttpServer::answerParsed(HttpParser& parser, const std::string& head, Reply& reply) {
    printHeaders(parser);
    std::string uri = parser.getUri();
    const std::string version = parser.getHttpHeader().version;
    const auto hosts = fieldValues(head, "Host");
    // HTTP/1.1 asks every request for one Host; HTTP/1.0 knows none.
    const bool hostsRight = hosts.size() == 1 || (hosts.empty() && version == "HTTP/1.0");
    if (!isHttp1(version) || !hostsRight || !hasWellFormedFields(head)) return refuse(reply, kBadRequest);
    std::string authority;
    if (splitAbsoluteTarget(uri, authority, uri)) {
        // The target names the server itself; the Host field then counts for nothing, as HTTP has it.
        if (!namesThisServer(authority)) return refuse(reply, kForbidden);
    } else if (uri.empty() || uri[0] != '/') {
        return refuse(reply, kBadRequest);
    } else if (!hosts.empty() && !namesThisServer(hosts.front())) {
        return refuse(reply, kForbidden);
    }

    std::string contentLength;
    if (!readContentLength(fieldValues(head, "Content-Length"), contentLength)) return refuse(reply, kBadRequest);
    const auto codings = fieldValues(head, "Transfer-Encoding");
    if (!onlyChunked(codings)) return refuse(reply, kNotImplemented);
    const auto connection = fieldValues(head, "Connection");
    // A body that came with the request cannot be told from the next request: the connection ends.
    const bool hasBody = !codings.empty() || (!contentLength.empty() && contentLength != "0");
    const bool keepAlive =
        !hasToken(connection, "close") && !hasBody && (version != "HTTP/1.0" || hasToken(connection, "keep-alive"));

    utils::ByteSource::Ptr body;
    if (!askProvider(uri, parser, body)) return refuse(reply, kServerError);
    if (!body) {
        reply = Reply{};
        reply.head = composeHttpHeader(0, kNotFound, "", keepAlive);
        reply.closeAfter = !keepAlive;
        YV_LOG_DEBUG(nullptr, "Nothing to serve for %s", uri.c_str());
        return;
    }

    std::string extension = getFileExtension(uri);
    const std::string contentType = getContentTypeByExtension(extension);
    const size_t bodySize = body->size();
    ByteRange range;
    const auto ranges = fieldValues(head, "Range");
    // Without a validator to compare, an If-Range never matches: the whole body is the answer.
    if (ranges.size() == 1 && fieldValues(head, "If-Range").empty()) range = resolveByteRange(ranges.front(), bodySize);

    reply = Reply{};
    reply.closeAfter = !keepAlive;
    switch (range.kind) {
        case ByteRange::Kind::Whole:
            reply.head = composeHttpHeader(static_cast<long long>(bodySize), kOk, contentType, keepAlive);
            reply.bodyLength = bodySize;
            break;
        case ByteRange::Kind::Part:
            reply.head =
                composeHttpHeader(static_cast<long long>(range.length), kPartialContent, contentType, keepAlive,
                                  "bytes " + std::to_string(range.first) + "-" +
                                      std::to_string(range.first + range.length - 1) + "/" + std::to_string(bodySize));
            reply.bodyStart = range.first;
            reply.bodyLength = range.length;
            break;
        case ByteRange::Kind::Unsatisfiable:
            reply.head =
                composeHttpHeader(0, kRangeNotSatisfiable, "", keepAlive, "bytes */" + std::to_string(bodySize));
            break;
    }
    if (parser.getRequestMethod() == HttpRequestMethodHead) reply.bodyLength = 0;
    if (reply.bodyLength > 0) reply.body = std::move(body);
    YV_LOG_DEBUG(nullptr, "Response for %s: \n%s \nBody Size: %d \nTotal Size: %d", uri.c_str(), reply.head.c_str(),
                 static_cast<int>(reply.bodyLength), static_cast<int>(reply.head.size() + reply.bodyLength));
}

std::shared_ptr<std::vector<char>> LocalHttpServer::getResponseData(const std::vector<char>& request) {
    Reply reply;
    if (answerRequest(request.data(), request.size(), reply) == 0) return nullptr;
    auto response = std::make_shared<std::vector<char>>(reply.head.begin(), reply.head.end());
    if (reply.body) {
        const size_t headSize = response->size();
        response->resize(headSize + reply.bodyLength);
        for (size_t done = 0; done < reply.bodyLength;) {
            const size_t count =
                reply.body->read(reply.bodyStart + done, response->data() + headSize + done, reply.bodyLength - done);
            if (count == 0) throw YVException("A body ended before its length");
            done += count;
        }
    }
    return response;
}

bool LocalHttpServer::namesThisServer(const std::string& host) {
    const std::string port = ":" + std::to_string(reader->getPort());
    const std::string named = lowerCase(host);
    // Without its port a loopback name still names this device alone, which is what the check is for.
    return std::any_of(std::begin(kLoopbackHosts), std::end(kLoopbackHosts),
                       [&](const char* loopback) { return named == loopback || named == loopback + port; });
}

bool LocalHttpServer::askProvider(const std::string& uri, HttpParser& parser, utils::ByteSource::Ptr& body) {
    try {
        body = provider->openData(uri, parser.getDataRange());
        return true;
    } catch (const Error::Ptr& error) {
        YV_LOG_ERROR(nullptr, "The provider failed: %s", error ? error->getErrorDescription().c_str() : "");
    } catch (const std::exception& e) {
        YV_LOG_ERROR(nullptr, "The provider failed: %s", e.what());
    } catch (...) {
        YV_LOG_ERROR(nullptr, "The provider failed with an unknown exception");
    }
    return false;
}

void LocalHttpServer::printHeaders(HttpParser& parser) {
    YV_LOG_DEBUG(nullptr, "Got new HTTP request: ");
    YV_LOG_DEBUG(nullptr, "URL: %s", parser.getUri().c_str());
    YV_LOG_DEBUG(nullptr, "HTTP headers:");
    const HttpHeader header = parser.getHttpHeader();
    for (int32_t i = 0; i < header.count; ++i) {
        YV_LOG_DEBUG(nullptr, "%s:", header.headers[i].name.c_str());
        YV_LOG_DEBUG(nullptr, "%s", header.headers[i].value.c_str());
    }
}

int LocalHttpServer::getPort() {
    return reader->getPort();
}

bool LocalHttpServer::start() {
    return reader->start();
}

bool LocalHttpServer::stop() {
    return reader->stop();
}

}  // namespace yv::core::network
