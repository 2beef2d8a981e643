#include "core/network/localserver/HttpParser.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace yv::core::network {

namespace {

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';

constexpr unsigned char kTab = '\t';

// A tab may stand in a field's value as a blank does; a CR only ends a line, before its LF.
bool isRefusedByte(unsigned char byte) {
    const bool printable = byte >= 0x20 && byte <= 0x7E;
    return !printable && byte != kCr && byte != kLf && byte != kTab && byte < 0x80;
}

// Reads a decimal number the way "%lld" does: blanks first, then an optional sign and digits;
// an out-of-range value saturates. Returns false when no digit is there.
bool readLongLong(const char*& cursor, long long& value) {
    char* end = nullptr;
    const long long parsed = std::strtoll(cursor, &end, 10);
    if (end == cursor) return false;
    value = parsed;
    cursor = end;
    return true;
}

}  // namespace

HttpParser::HttpParser() {
    clearHeaderInfo();
}

HttpParser::~HttpParser() = default;

bool HttpParser::parseHttpHeader(const char* data, unsigned int size) {
    if (validateHeaderLength(reinterpret_cast<const unsigned char*>(data), size) <= 0) return false;
    std::vector<char> copy(data, data + size);
    return parseHttpMessage(copy.data(), size);
}

int HttpParser::validateHeaderLength(const unsigned char* data, unsigned int size) {
    for (unsigned int i = 0; i < size; ++i) {
        if (isRefusedByte(data[i])) return -1;
        // A CR alone could end a line for one reader and not for another, and so hide a field.
        if (data[i] == kCr && i + 1 < size && data[i + 1] != kLf) return -1;
        if (data[i] != kLf) continue;
        if (i + 1 < size && data[i + 1] == kLf) return static_cast<int>(i + 2);
        if (i + 2 < size && data[i + 1] == kCr && data[i + 2] == kLf) return static_cast<int>(i + 3);
    }
    return 0;
}

bool HttpParser::parseHttpMessage(char* buffer, unsigned int size) {
    clearHeaderInfo();
    if (size == 0) return false;
    buffer[size - 1] = '\0';
    char* cursor = buffer;
    while (*cursor != '\0' && std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;

    header.method = parseToken(&cursor, " ");
    header.uri = parseToken(&cursor, " ");
    header.version = parseToken(&cursor, "\r\n");
    if (!isSupportedHttpRequestMethod(header.method)) return false;

    for (auto& slot : header.headers) {
        slot.name = parseToken(&cursor, ": ");
        slot.value = parseToken(&cursor, "\r\n");
        if (slot.name.empty()) break;
        ++header.count;
    }
    return true;
}

std::string HttpParser::parseToken(char** cursor, const char* separators) {
    char* start = *cursor;
    char* end = start + std::strcspn(start, separators);
    std::string token(start, end);
    while (*end != '\0' && std::strchr(separators, *end) != nullptr) *end++ = '\0';
    *cursor = end;
    return token;
}

bool HttpParser::isSupportedHttpRequestMethod(std::string method) {
    return method == "GET" || method == "HEAD";
}

HttpRequestMethod HttpParser::getRequestMethod() {
    if (header.method == "GET") return HttpRequestMethodGet;
    if (header.method == "POST") return HttpRequestMethodPost;
    if (header.method == "HEAD") return HttpRequestMethodHead;
    return HttpRequestMethodUnknown;
}

std::string HttpParser::getRequestMethodStr() {
    return header.method;
}

std::string HttpParser::getUri() {
    return header.uri;
}

std::string HttpParser::getUriToken() {
    const std::string& uri = header.uri;
    const size_t slash = uri.rfind('/');
    const size_t lastDot = uri.rfind('.');
    const size_t dot = lastDot == std::string::npos ? uri.size() : lastDot;
    if (slash == std::string::npos || dot < slash) return uri.substr(0, dot);
    return uri.substr(slash + 1, dot - slash - 1);
}

std::string HttpParser::getHttpHeaderValue(std::string name) {
    for (int32_t i = 0; i < header.count; ++i) {
        if (header.headers[i].name == name) return header.headers[i].value;
    }
    return "";
}

HttpHeader HttpParser::getHttpHeader() {
    return header;
}

HttpHeaderRange HttpParser::getDataRange() {
    HttpHeaderRange range;
    const std::string value = getHttpHeaderValue("Range");
    static const char kPrefix[] = "bytes=";
    if (value.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0) return range;

    const char* cursor = value.c_str() + sizeof(kPrefix) - 1;
    long long first = 0;
    if (!readLongLong(cursor, first)) return range;
    range.unit = "bytes";
    range.start = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(first)));

    long long last = 0;
    if (*cursor != '-') return range;
    ++cursor;
    if (!readLongLong(cursor, last)) return range;
    // Unsigned arithmetic keeps the low 32 bits of the length without overflowing.
    const unsigned long long length =
        static_cast<unsigned long long>(last) - static_cast<unsigned long long>(first) + 1ULL;
    range.length = static_cast<int32_t>(static_cast<uint32_t>(length));
    return range;
}

void HttpParser::clearHeaderInfo() {
    header.method.clear();
    header.uri.clear();
    header.version.clear();
    header.count = 0;
}

}  // namespace yv::core::network
