#include "core/downloads/LocalContentServer.h"

#include "core/Log.h"
#include "core/YVException.h"
#include "core/downloads/IOProviderFactory.h"
#include "core/utils/StringUtils.h"

namespace yv::core::downloads {

LocalContentServer::LocalContentServer(const std::string& databasePath) : path(databasePath) {
    downloader = MediaDownloader::create(path);
    // The downloader's own test, which a file with nothing chosen fails, so that the application and
    // the server agree on every file.
    if (!downloader->isDownloadFinished()) YV_THROW_LOGGED(nullptr, "MediaDownloader is not at finished state");
    server = network::LocalHttpServer::create(IOProviderFactory().createIOProvider(downloader));
}

LocalContentServer::Ptr LocalContentServer::create(const std::string& path) {
    return std::make_shared<LocalContentServer>(path);
}

void LocalContentServer::start() {
    if (!server->start()) YV_THROW_LOGGED(nullptr, "Failed to start server");
    YV_LOG_DEBUG(nullptr, "Local Server started at port %d", server->getPort());
}

void LocalContentServer::stop() {
    if (!server->stop()) YV_THROW_LOGGED(nullptr, "Failed to stop server");
}

std::string LocalContentServer::getLocalUrl() {
    return "http://127.0.0.1:" + utils::toString<int>(server->getPort()) + "/master.mpd";
}

}  // namespace yv::core::downloads
