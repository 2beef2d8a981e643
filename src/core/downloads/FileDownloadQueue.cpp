/*
 * Moves each URL from a waiting list to a running fetcher and then to a row in the repository.
 * schedule() filters out URLs that are stored, waiting or running, and reEvaluateQueue() starts at
 * most one fetch per call. From there the main queue drives the work: a fetch result reaches one
 * of the two handlers, which schedules the fetcher's removal, and the removal task calls
 * reEvaluateQueue() again. The list of active fetchers is both the count of used slots and the
 * owner that the handlers look up by raw pointer.
 */
#include "core/downloads/FileDownloadQueue.h"

#include <exception>

#include "core/Log.h"
#include "core/YVException.h"

namespace yv::core::downloads {

namespace {

constexpr int StoreFailureCode = 401;
const char* const StoredItem = "one stored item";
constexpr int StartFailureCode = 203;

Error::Ptr errorOf(const std::exception& e, int code) {
    return Error::Builder(code).setErrorDescription(e.what()).build();
}

}  // namespace

FileDownloadQueue::FileDownloadQueue(const std::string& path, int concurrent)
    : repository(std::make_shared<DownloadRepository>(path)), maxConcurrent(concurrent) {
    YV_LOG_DEBUG(this, "ctor PATH=%s, MAX_CONCURRENT_DLS=%d", path.c_str(), maxConcurrent);
    // Set before reserve(), which derives its bucket count from the load factor: at 1.0 the map
    // takes ExpectedUrls entries without a rehash.
    enqueued.max_load_factor(1.0f);
    enqueued.reserve(ExpectedUrls);
}

void FileDownloadQueue::schedule(utils::Url::Ptr url) {
    if (!url) YV_THROW_LOGGED(this, "No URL to schedule");
    const auto text = url->reference();
    if (repository->findItemByUrl(text)) {
        YV_LOG_WARN(this, "Ignoring Schedule of URL %s as its already downloaded", text.c_str());
        return;
    }
    YV_LOG_DEBUG(this, "Scheduling %s", text.c_str());
    if (isUrlEnqueuedForDownload(text)) {
        YV_LOG_DEBUG(this, "Ignoring url %s, as its already scheduled for download", text.c_str());
        return;
    }
    pending.push(url);
    enqueued[text] = true;
    // Both containers must hold the URL by now, since this call may pop it at once. With a maximum
    // of 2, three calls in a row start two fetches and leave the third URL pending until a removal
    // task runs.
    reEvaluateQueue();
}

void FileDownloadQueue::stop() {
    if (!active.empty()) {
        YV_LOG_DEBUG(this, "Stopping download queue, tasks in progress=%d", static_cast<int>(active.size()));
        // Iterates over a copy, so the loop does not depend on the member list staying unchanged.
        // The removal tasks scheduled here still run after stop(), and start a URL that was
        // scheduled in the meantime.
        const auto stopping = active;
        for (const auto& fetcher : stopping) scheduleRemovalOfFetcher(fetcher);
    }
    active.clear();
    pending = {};
    enqueued.clear();
}

bool FileDownloadQueue::isEmpty() const {
    // Looks at waiting URLs only; fetches may still be running, which isStarted() tells.
    return pending.empty();
}

bool FileDownloadQueue::isStarted() const {
    return !active.empty();
}

int FileDownloadQueue::getQueuedItemsCount() const {
    return static_cast<int>(pending.size());
}

std::shared_ptr<DownloadRepository> FileDownloadQueue::getDownloadRepository() const {
    return repository;
}

void FileDownloadQueue::reEvaluateQueue() {
    if (static_cast<int>(active.size()) >= maxConcurrent) return;
    auto url = getNextUrl();
    if (!url) {
        YV_LOG_DEBUG(this, "nextUrl=NULL ... No more URLs to download");
        return;
    }
    YV_LOG_DEBUG(this, "Scheduling download of URL=%s", url->reference().c_str());
    startDownload(url);
}

utils::Url::Ptr FileDownloadQueue::getNextUrl() {
    if (pending.empty()) {
        YV_LOG_DEBUG(this, "No further URLs available - Terminating");
        return nullptr;
    }
    auto url = pending.front();
    pending.pop();
    // The entry stays, set to false; from here the scan of the active fetchers detects a
    // duplicate. Once the fetcher is removed after a failure, the URL can be scheduled again.
    enqueued[url->reference()] = false;
    return url;
}

void FileDownloadQueue::startDownload(utils::Url::Ptr url) {
    BodyLimit limit;
    limit.bytes = repository->getLargestItem();
    limit.errorCode = StoreFailureCode;
    limit.holder = StoredItem;
    auto fetcher = std::make_shared<FileFetcher>(url, limit);
    // Listed before fetch() so that the handlers can find the owner of the raw pointer they
    // receive. If fetch() throws, the slot is given back and the exception goes to the caller of
    // schedule() or to the removal task.
    active.push_back(fetcher);
    fetcher->fetchFailedEvent += [this](FileFetcher* failed, Error::Ptr error) { handleFailedDownload(failed, error); };
    fetcher->fetchFinishedEvent += [this](FileFetcher* finished) { handleFinishedDownload(finished); };
    try {
        fetcher->fetch();
    } catch (...) {
        active.remove(fetcher);
        throw;
    }
}

bool FileDownloadQueue::isUrlEnqueuedForDownload(const std::string& url) const {
    const auto found = enqueued.find(url);
    if (found != enqueued.end() && found->second) return true;
    for (const auto& fetcher : active) {
        if (fetcher->getUrl()->reference() == url) return true;
    }
    return false;
}

void FileDownloadQueue::handleFinishedDownload(FileFetcher* fetcher) {
    // Keeps the queue alive to the end of the handler, even when a subscriber releases the last
    // outside reference.
    auto alive = shared_from_this();
    YV_LOG_DEBUG(this, "Finished download of URL=%s", fetcher->getUrl()->reference().c_str());
    Error::Ptr failure;
    try {
        markItemAsDownloadedAndSaveBinaryData(fetcher);
        // Raised after the store, so a subscriber can already read the item.
        itemDownloadedEvent(this, fetcher->getUrl()->reference());
        scheduleRemovalOfFetcher(findSharedPtrFor(fetcher));
        return;
    } catch (const Error::Ptr& error) {
        // The store throws an Error::Ptr, which is no std::exception; its own clause keeps the
        // original code and description.
        failure = error;
    } catch (const std::exception& e) {
        failure = errorOf(e, StoreFailureCode);
    } catch (...) {
        failure = Error::Builder(StoreFailureCode).setErrorDescription("Storing the item failed").build();
    }
    queueFailedEvent(this, failure);
}

void FileDownloadQueue::handleFailedDownload(FileFetcher* fetcher, Error::Ptr error) {
    auto alive = shared_from_this();
    YV_LOG_WARN(this, "Failed to download: %s ", fetcher->getUrl()->reference().c_str());
    scheduleRemovalOfFetcher(findSharedPtrFor(fetcher));
    queueFailedEvent(this, error);
}

void FileDownloadQueue::markItemAsDownloadedAndSaveBinaryData(FileFetcher* fetcher) {
    const auto text = fetcher->getUrl()->reference();
    repository->storeItem(text, fetcher->getBuffer());
    YV_LOG_DEBUG(this, "Saving in DB %s", text.c_str());
}

FileFetcher::Ptr FileDownloadQueue::findSharedPtrFor(FileFetcher* fetcher) const {
    for (const auto& candidate : active) {
        if (candidate.get() == fetcher) return candidate;
    }
    return nullptr;
}

void FileDownloadQueue::scheduleRemovalOfFetcher(FileFetcher::Ptr fetcher) {
    // A subscriber that stopped the queue has already scheduled this fetcher's removal.
    if (!fetcher) return;
    YV_LOG_DEBUG(this, "Scheduling removal of FileFetcher. URL = %s", fetcher->getUrl()->reference().c_str());
    fetcher->fetchFailedEvent.clear();
    fetcher->fetchFinishedEvent.clear();
    // The captured pointer keeps the fetcher alive until the task runs, because its own event may
    // be executing now. After stop() the remove() finds nothing and does no harm.
    scheduleToMainQueue([this, fetcher]() {
        active.remove(fetcher);
        YV_LOG_DEBUG(this, "Removed fetcher, URL= %s", fetcher->getUrl()->reference().c_str());
        YV_LOG_DEBUG(this, "Total Fetchers Left = %d", static_cast<int>(active.size()));
        try {
            reEvaluateQueue();
        } catch (const Error::Ptr& error) {
            queueFailedEvent(this, error);
        } catch (const std::exception& e) {
            queueFailedEvent(this, errorOf(e, StartFailureCode));
        }
    });
}

}  // namespace yv::core::downloads
