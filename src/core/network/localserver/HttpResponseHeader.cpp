#include "core/network/localserver/HttpResponseHeader.h"

#include <utility>

#include "core/network/localserver/IdleTimeout.h"

namespace yv::core::network {

namespace {
constexpr char kLineEnd[] = "\r\n";
}  // namespace

std::string composeHttpHeader(long long contentLength, int status, std::string contentType, bool keepAlive,
                              const std::string& contentRange) {
    std::string head;
    head += "HTTP/1.1 " + std::to_string(status) + " " + statusCodeToString(status) + kLineEnd;
    head += std::string("Server: LocalServer") + kLineEnd;
    head += std::string("Accept-Ranges: bytes") + kLineEnd;
    head += std::string("Vary: Accept-Encoding,User-Agent") + kLineEnd;
    if (keepAlive) {
        head += std::string("Connection: Keep-Alive") + kLineEnd;
        head += "Keep-Alive: timeout=" + std::to_string(kIdleTimeoutSeconds) + ", max=71" + kLineEnd;
    } else {
        head += std::string("Connection: close") + kLineEnd;
    }
    head += "Content-Length: " + std::to_string(contentLength) + kLineEnd;
    if (!contentRange.empty()) head += "Content-Range: " + contentRange + kLineEnd;
    if (!contentType.empty()) head += "Content-Type: " + contentType + kLineEnd;
    head += kLineEnd;
    return head;
}

std::string statusCodeToString(int status) {
    static const std::pair<int, const char*> kReasons[] = {
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {206, "Partial Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {409, "Conflict"},
        {411, "Length Required"},
        {413, "Request Entity Too Large"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {423, "Locked"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
    };
    for (const auto& reason : kReasons) {
        if (reason.first == status) return reason.second;
    }
    return "Server Error";
}

std::string getContentTypeByExtension(std::string& extension) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".m3u8", "application/x-mpegURL"}, {".ts", "video/MP2T"},
        {".mpd", "application/dash+xml"},   {".dash", "video/mp4"},
        {".m4s", "video/iso.segment"},      {".mp4", "video/mp4"},
    };
    for (const auto& type : kTypes) {
        if (extension == type.first) return type.second;
    }
    return "";
}

std::string getFileExtension(std::string path) {
    const std::string beforeQuery = path.substr(0, path.find('?'));
    const size_t dot = beforeQuery.rfind('.');
    return dot == std::string::npos ? "" : beforeQuery.substr(dot);
}

}  // namespace yv::core::network
