#pragma once

/// The pieces of a local server's response head. Stateless; safe on any thread.

#include <string>

namespace yv::core::network {

/// The head lines of a response, each ending in CR LF, and the blank line that ends the head. A
/// connection that is kept says so with its idle time-out; one that closes after the reply says
/// "Connection: close". A non-empty contentRange follows the Content-Length as "Content-Range: ".
std::string composeHttpHeader(long long contentLength, int status, std::string contentType, bool keepAlive = true,
                              const std::string& contentRange = "");

/// The reason phrase of a status; "Server Error" for one that has none here.
std::string statusCodeToString(int status);

/// The content type of a file extension (dot included, case counts), or "" for an unknown one.
std::string getContentTypeByExtension(std::string& extension);

/// The extension of a request path from its last '.' on, before any '?'; "" when it has none.
std::string getFileExtension(std::string path);

}  // namespace yv::core::network
