#pragma once

/// Fetches the whole body of one URL into memory, retrying a failed attempt at once, twice, and
/// giving up an attempt that receives nothing for 30 seconds.
///
/// Must be owned by a FileFetcher::Ptr. fetch() runs on the caller's thread, everything after it on
/// the main-queue thread, where the request's and the timer's events arrive. A subscriber may clear
/// the events, abort the fetcher or release it from inside either event. After fetchFailedEvent the
/// buffer holds what the last attempt received; an attempt that timed out stays open until abort()
/// or release, and may still finish.

#include <memory>
#include <vector>

#include "core/Error.h"
#include "core/LibraryObject.h"
#include "core/event/Event.h"
#include "core/network/NetworkRequest.h"
#include "core/utils/Timer.h"
#include "core/utils/Url.h"

namespace yv::core::downloads {

class FileFetcher : public LibraryObject {
public:
    using Ptr = std::shared_ptr<FileFetcher>;

    static constexpr unsigned int InactivityTimeoutSeconds = 30;
    static constexpr int Retries = 2;

    explicit FileFetcher(utils::Url::Ptr url);
    ~FileFetcher();

    /// Throws YVException "Request can't be executed more than once!" once a request exists.
    void fetch();
    /// Aborts the current attempt and stops its timer; no event follows for it.
    void abort();

    utils::Url::Ptr getUrl() const;
    std::shared_ptr<std::vector<char>> getBuffer() const;

    Event<FileFetcher, FileFetcher*, Error::Ptr> fetchFailedEvent;
    Event<FileFetcher, FileFetcher*> fetchFinishedEvent;

private:
    void sendNewRequest();
    void setupRequest();
    bool retry();
    void handleSuccess();
    void handleFailure(Error::Ptr error);
    void handleTimeout();
    void retireRequest();

    std::shared_ptr<network::NetworkRequest> request;
    std::shared_ptr<std::vector<char>> buffer;
    utils::Url::Ptr url;
    std::shared_ptr<utils::Timer> timer;
    int retriesLeft = Retries;
};

}  // namespace yv::core::downloads
