#include "core/network/localserver/LocalHttpServer.h"

#include <exception>
#include <string>

#include "core/Error.h"
#include "core/Log.h"
#include "core/YVException.h"
#include "core/network/localserver/HttpParser.h"
#include "core/network/localserver/HttpResponseHeader.h"
#include "core/network/localserver/SocketReader.h"

namespace yv::core::network {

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

std::shared_ptr<std::vector<char>> LocalHttpServer::getResponseData(const std::vector<char>& request) {
    HttpParser parser;
    if (!parser.parseHttpHeader(request.data(), static_cast<unsigned int>(request.size()))) {
        YV_LOG_DEBUG(nullptr, "Failed to parse HTTP request headers!");
        return nullptr;
    }
    printHeaders(parser);

    const std::string uri = parser.getUri();
    std::string extension = getFileExtension(uri);
    const std::string contentType = getContentTypeByExtension(extension);

    std::shared_ptr<std::vector<char>> body;
    if (parser.getRequestMethod() == HttpRequestMethodGet && !askProvider(parser, body)) return nullptr;
    const size_t bodySize = body ? body->size() : 0;
    const std::string head = composeHttpHeader(static_cast<int>(bodySize), 200, contentType);
    YV_LOG_DEBUG(nullptr, "Response for %s: \n%s \nBody Size: %d \nTotal Size: %d", uri.c_str(), head.c_str(),
                 static_cast<int>(bodySize), static_cast<int>(head.size() + bodySize));

    auto response = std::make_shared<std::vector<char>>();
    response->reserve(head.size() + bodySize);
    response->insert(response->end(), head.begin(), head.end());
    if (body) response->insert(response->end(), body->begin(), body->end());
    return response;
}

bool LocalHttpServer::askProvider(HttpParser& parser, std::shared_ptr<std::vector<char>>& body) {
    try {
        body = provider->getData(parser.getUri(), parser.getDataRange());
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
