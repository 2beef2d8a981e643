#pragma once

/// Fetches the whole body of one URL into memory, retrying a failed attempt at once, twice, and
/// giving up an attempt whose head does not arrive within 30 seconds of its start, or that then
/// receives nothing for 30 seconds.
///
/// Must be owned by a FileFetcher::Ptr. fetch() runs on the caller's thread, everything after it on
/// the main-queue thread, where the request's and the timer's events arrive. A subscriber may clear
/// the events, abort the fetcher or release it from inside either event. A body may hold at most the
/// limit given to the constructor: one that announces more, or passes it while it arrives, fails the
/// fetch at once, without a retry, and leaves the buffer empty. A body for which memory runs out
/// fails its attempt like a transport failure. After any other fetchFailedEvent the buffer holds
/// what the last attempt received. A fetch raises exactly one of the two events: the last attempt
/// is aborted before fetchFailedEvent, also one that timed out, so nothing of it follows.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/LibraryObject.h"
#include "core/event/Event.h"
#include "core/network/NetworkRequest.h"
#include "core/utils/Timer.h"
#include "core/utils/Url.h"

namespace yv::core::downloads {

/// The most bytes a fetched body may have, and how a fetch whose body has more fails: with an Error
/// of the code, whose description names the URL, the limit and what holds it ("a manifest", say).
struct BodyLimit {
    unsigned long long bytes = std::numeric_limits<unsigned long long>::max();
    int errorCode = 203;
    std::string holder = "a fetched body";
};

class FileFetcher : public LibraryObject {
public:
    using Ptr = std::shared_ptr<FileFetcher>;

    static constexpr unsigned int InactivityTimeoutSeconds = 30;
    static constexpr int Retries = 2;

    explicit FileFetcher(utils::Url::Ptr url, BodyLimit limit = BodyLimit());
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
    void handleData(const network::NetworkRequest::Piece& data, unsigned int count);
    void handleSuccess();
    void handleFailure(Error::Ptr error);
    void handleTimeout();
    void retireRequest();
    /// Appends to the blocks; false when the body would pass the limit.
    bool append(const char* data, size_t count);
    /// Moves the blocks into the buffer, in order.
    void joinBlocks();
    void dropBody();
    void failOverLimit();
    Error::Ptr outOfMemoryError() const;

    std::shared_ptr<network::NetworkRequest> request;
    std::shared_ptr<std::vector<char>> buffer;
    utils::Url::Ptr url;
    std::shared_ptr<utils::Timer> timer;
    int retriesLeft = Retries;
    BodyLimit limit;
    /// The body of the current attempt as it arrives, in blocks that are never moved while it grows,
    /// so that no growing copy of the whole body is ever made.
    std::vector<std::vector<char>> blocks;
    unsigned long long received = 0;
    long long announced = -1;
    bool headSeen = false;
};

}  // namespace yv::core::downloads
