#pragma once

/// Reads one request that a local player sent: the request line, up to 35 header lines and the "Range".
///
/// A new parser serves one request on one thread. It accepts only "GET" and "HEAD", never changes the
/// caller's bytes, logs nothing and throws nothing of its own. After a failed parse the getters return
/// whatever had been read before the parse stopped.

#include <string>

#include "core/network/localserver/HttpHeader.h"
#include "core/network/localserver/HttpHeaderRange.h"

namespace yv::core::network {

enum HttpRequestMethod {
    HttpRequestMethodUnknown = 0,
    HttpRequestMethodGet = 1,
    HttpRequestMethodPost = 2,
    HttpRequestMethodHead = 3,
};

class HttpParser {
public:
    HttpParser();
    virtual ~HttpParser();

    /// True when a whole GET or HEAD head was read from the bytes.
    bool parseHttpHeader(const char* data, unsigned int size);
    /// The length of the head up to and including its blank line; 0 when none ends within size, -1 for
    /// a control byte other than a tab, or a CR that no LF follows.
    int validateHeaderLength(const unsigned char* data, unsigned int size);
    /// Cuts the buffer in place into the request line and the header lines.
    bool parseHttpMessage(char* buffer, unsigned int size);
    /// The text up to the next character of separators; the run of separators after it is cut off.
    std::string parseToken(char** cursor, const char* separators);
    bool isSupportedHttpRequestMethod(std::string method);

    HttpRequestMethod getRequestMethod();
    std::string getRequestMethodStr();
    std::string getUri();
    /// The last path segment of the URI without its extension.
    std::string getUriToken();
    /// The value of the first header line with exactly this name, or "".
    std::string getHttpHeaderValue(std::string name);
    HttpHeader getHttpHeader();
    HttpHeaderRange getDataRange();
    void clearHeaderInfo();

private:
    HttpHeader header;
};

}  // namespace yv::core::network
