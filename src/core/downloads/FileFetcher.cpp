#include "core/downloads/FileFetcher.h"

#include <algorithm>
#include <exception>
#include <new>

#include "core/Core.h"
#include "core/Log.h"
#include "core/NetworkError.h"
#include "core/YVException.h"
#include "core/concurrent/AsyncQueue.h"
#include "core/utils/StringUtils.h"

namespace yv::core::downloads {

using network::NetworkRequest;

namespace {

constexpr int TimeoutErrorCode = 202;
constexpr int TransportErrorCode = 203;
// A body of unknown length starts small; its blocks then double up to the largest, which is also the
// most that a fetch takes ahead of the bytes that have arrived. Blocks this large are mapped by the
// allocators of desktop and device alike, so each one goes back to the system as soon as it is joined.
constexpr size_t FirstBlockBytes = 64 * 1024;
constexpr size_t LargestBlockBytes = 64 * 1024 * 1024;

std::string urlText(const utils::Url::Ptr& url) {
    try {
        return url->reference();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

FileFetcher::FileFetcher(utils::Url::Ptr fetchUrl, BodyLimit bodyLimit)
    : buffer(std::make_shared<std::vector<char>>()),
      url(std::move(fetchUrl)),
      timer(std::make_shared<utils::Timer>(InactivityTimeoutSeconds)),
      limit(std::move(bodyLimit)) {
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
    // Started before the connection is made: the connection, the TLS handshake and the whole head
    // must arrive within one period, for the request raises nothing before its head is whole.
    timer->start();
    request->execute();
}

void FileFetcher::setupRequest() {
    retireRequest();
    dropBody();
    request = std::make_shared<NetworkRequest>(url);
    YV_LOG_DEBUG(this, "Downloading file URL=%s", urlText(url).c_str());
    request->requestFinishedEvent += [this](NetworkRequest*) {
        auto alive = shared_from_this();
        timer->stop();
        YV_LOG_DEBUG(this, "Finished download URL=%s", urlText(url).c_str());
        try {
            joinBlocks();
        } catch (const std::bad_alloc&) {
            dropBody();
            handleFailure(outOfMemoryError());
            return;
        }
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
            auto alive = shared_from_this();
            handleData(*data, count);
        };
}

void FileFetcher::handleData(const NetworkRequest::Piece& data, unsigned int count) {
    timer->start();
    if (!headSeen) {
        headSeen = true;
        announced = request->getContentLength();
        if (announced >= 0 && static_cast<unsigned long long>(announced) > limit.bytes) {
            failOverLimit();
            return;
        }
    }
    try {
        if (!append(data.data(), count)) failOverLimit();
    } catch (const std::bad_alloc&) {
        // The bytes already held go first, so that whatever reports the failure finds memory again.
        dropBody();
        request->abort();
        timer->stop();
        handleFailure(outOfMemoryError());
    }
}

bool FileFetcher::append(const char* data, size_t count) {
    if (count > limit.bytes - received) return false;
    if (count == 0) return true;
    if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < count) {
        size_t capacity = blocks.empty() ? FirstBlockBytes : std::min(2 * blocks.back().capacity(), LargestBlockBytes);
        if (announced >= 0) {
            const auto remaining = static_cast<unsigned long long>(announced) - received;
            capacity = static_cast<size_t>(std::min<unsigned long long>(remaining, LargestBlockBytes));
        }
        blocks.emplace_back();
        blocks.back().reserve(std::max(capacity, count));
    }
    blocks.back().insert(blocks.back().end(), data, data + count);
    received += count;
    return true;
}

void FileFetcher::joinBlocks() {
    // The buffer may already hold the front of the body: an attempt that failed by the timeout was
    // joined then, and may still go on.
    if (buffer->empty() && blocks.size() == 1) {
        buffer->swap(blocks.front());
    } else if (!blocks.empty()) {
        buffer->reserve(static_cast<size_t>(received));
        for (auto& block : blocks) {
            buffer->insert(buffer->end(), block.begin(), block.end());
            std::vector<char>().swap(block);
        }
    }
    blocks.clear();
}

void FileFetcher::dropBody() {
    blocks.clear();
    std::vector<char>().swap(*buffer);
    received = 0;
    announced = -1;
    headSeen = false;
}

void FileFetcher::failOverLimit() {
    // The answer would not change: no retry.
    request->abort();
    timer->stop();
    dropBody();
    const std::string description = "The body of " + urlText(url) + " is larger than the " +
                                    utils::toString<unsigned long long>(limit.bytes) + " bytes that " + limit.holder +
                                    " may have";
    YV_LOG_WARN(this, "%s", description.c_str());
    fetchFailedEvent(this, Error::Builder(limit.errorCode).setErrorDescription(description).build());
}

Error::Ptr FileFetcher::outOfMemoryError() const {
    return NetworkError::Builder(TransportErrorCode)
        .setErrorDescription("Url: " + urlText(url) + " error description:not enough memory for the body")
        .setUrl(urlText(url))
        .build();
}

bool FileFetcher::retry() {
    if (retriesLeft == 0) return false;
    YV_LOG_DEBUG(this, "%d retry remaining url = %s", retriesLeft, urlText(url).c_str());
    --retriesLeft;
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
        joinBlocks();
    } catch (const std::bad_alloc&) {
        dropBody();
    } catch (const std::exception& e) {
        // A retry that cannot even start must still end the fetch, or its owner would wait for ever.
        error = NetworkError::Builder(TransportErrorCode).setErrorDescription(e.what()).setUrl(urlText(url)).build();
    }
    // The fetch has one outcome: an attempt given up by the timeout must neither restart the timer
    // with late data nor finish after this event.
    abort();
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
