#include "core/downloads/FileFetcher.h"

#include <exception>

#include "core/Core.h"
#include "core/Log.h"
#include "core/NetworkError.h"
#include "core/YVException.h"
#include "core/concurrent/AsyncQueue.h"

namespace yv::core::downloads {

using network::NetworkRequest;

namespace {

constexpr int TimeoutErrorCode = 202;
constexpr int TransportErrorCode = 203;

std::string urlText(const utils::Url::Ptr& url) {
    try {
        return url->str();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

FileFetcher::FileFetcher(utils::Url::Ptr fetchUrl)
    : buffer(std::make_shared<std::vector<char>>()),
      url(std::move(fetchUrl)),
      timer(std::make_shared<utils::Timer>(InactivityTimeoutSeconds)) {
    if (!url) YV_THROW_LOGGED(nullptr, "No URL to fetch");
    YV_LOG_DEBUG(this, "ctor URL=%s", urlText(url).c_str());
    timer->timeoutEvent += [this](utils::Timer*) { handleTimeout(); };
}

FileFetcher::~FileFetcher() {
    abort();
    retireRequest();
    YV_LOG_DEBUG(this, "dtor");
}

void FileFetcher::fetch() {
    if (request) YV_THROW_LOGGED(this, "Request can't be executed more than once!");
    sendNewRequest();
}

void FileFetcher::abort() {
    timer->stop();
    if (request) request->abort();
}

utils::Url::Ptr FileFetcher::getUrl() const {
    return url;
}

std::shared_ptr<std::vector<char>> FileFetcher::getBuffer() const {
    return buffer;
}

void FileFetcher::sendNewRequest() {
    setupRequest();
    timer->start();
    request->execute();
}

void FileFetcher::setupRequest() {
    retireRequest();
    request = std::make_shared<NetworkRequest>(url);
    YV_LOG_DEBUG(this, "Downloading file URL=%s", urlText(url).c_str());
    request->requestFinishedEvent += [this](NetworkRequest*) {
        auto alive = shared_from_this();
        timer->stop();
        YV_LOG_DEBUG(this, "Finished download URL=%s", urlText(url).c_str());
        handleSuccess();
    };
    request->requestFailedEvent += [this](NetworkRequest*, Error::Ptr error) {
        auto alive = shared_from_this();
        YV_LOG_DEBUG(this, "Failed to download URL=%s - will attempt request retry", urlText(url).c_str());
        timer->stop();
        handleFailure(error);
    };
    request->requestDataEvent +=
        [this](NetworkRequest*, std::shared_ptr<NetworkRequest::Piece> data, unsigned int count) {
            timer->start();
            buffer->insert(buffer->end(), data->begin(), data->begin() + count);
        };
}

bool FileFetcher::retry() {
    if (retriesLeft == 0) return false;
    YV_LOG_DEBUG(this, "%d retry remaining url = %s", retriesLeft, urlText(url).c_str());
    --retriesLeft;
    buffer->clear();
    request->abort();
    sendNewRequest();
    return true;
}

void FileFetcher::handleSuccess() {
    request->abort();
    YV_LOG_DEBUG(this, "Closing network request %p", static_cast<const void*>(request.get()));
    fetchFinishedEvent(this);
}

void FileFetcher::handleFailure(Error::Ptr error) {
    try {
        if (retry()) return;
    } catch (const std::exception& e) {
        // A retry that cannot even start must still end the fetch, or its owner would wait for ever.
        timer->stop();
        error = NetworkError::Builder(TransportErrorCode).setErrorDescription(e.what()).setUrl(urlText(url)).build();
    }
    fetchFailedEvent(this, error);
}

void FileFetcher::handleTimeout() {
    YV_LOG_DEBUG(this, "Timeout tick!");
    if (!request || request->isFinished()) {
        YV_LOG_DEBUG(this, "Request is failed / finished, ignoring ...");
        return;
    }
    auto alive = shared_from_this();
    handleFailure(NetworkError::Builder(TimeoutErrorCode)
                      .setErrorDescription("Network request timedout")
                      .setUrl(urlText(request->getUrl()))
                      .build());
}

void FileFetcher::retireRequest() {
    if (!request) return;
    // The old request may be the one whose event is running now: release it from a later task.
    auto old = std::move(request);
    request.reset();
    if (auto queue = Core::getInstance()->getMainQueue()) queue->queue([old]() {});
}

}  // namespace yv::core::downloads
