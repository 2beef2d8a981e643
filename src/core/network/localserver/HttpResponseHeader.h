#pragma once

/// The pieces of a local server's response head. Stateless; safe on any thread.

#include <string>

namespace yv::core::network {

/// The head lines of a response, each ending in CR LF, and the blank line that ends the head.
std::string composeHttpHeader(int contentLength, int status, std::string contentType);

/// The reason phrase of a status; "Server Error" for one that has none here.
std::string statusCodeToString(int status);

/// The content type of a file extension (dot included, case counts), or "" for an unknown one.
std::string getContentTypeByExtension(std::string& extension);

/// The extension of a request path from its last '.' on, before any '?'; "" when it has none.
std::string getFileExtension(std::string path);

}  // namespace yv::core::network
