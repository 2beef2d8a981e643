#pragma once

/// Downloads a set of URLs into one download's repository, at most a fixed number at a time.
///
/// Owned by a shared pointer (the downloader's) and used on one thread: schedule() and stop() on the
/// thread that pumps the main queue, every fetch result and removal task on the main queue. A
/// finished fetcher keeps its slot until a later main-queue task removes it and starts the next URL.
/// A subscriber may stop the queue, schedule URLs or release the queue from inside either event.
/// Every failure of a fetch (an HTTP 404 as much as any other), of storing its bytes or of starting a
/// fetch from the main queue is reported once through queueFailedEvent, and nothing is stored for
/// it; the queue does not stop by itself. A fetch may receive at most the largest item that the
/// repository's store can hold.

#include <list>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>

#include "core/Error.h"
#include "core/LibraryObject.h"
#include "core/downloads/DownloadRepository.h"
#include "core/downloads/FileFetcher.h"
#include "core/event/Event.h"
#include "core/utils/Url.h"

namespace yv::core::downloads {

class FileDownloadQueue : public LibraryObject {
public:
    static constexpr size_t ExpectedUrls = 6500;

    FileDownloadQueue(const std::string& path, int maxConcurrent);

    void schedule(utils::Url::Ptr url);
    void stop();
    bool isEmpty() const;
    bool isStarted() const;
    int getQueuedItemsCount() const;
    std::shared_ptr<DownloadRepository> getDownloadRepository() const;

    Event<FileDownloadQueue, FileDownloadQueue*, std::string> itemDownloadedEvent;
    Event<FileDownloadQueue, FileDownloadQueue*, Error::Ptr> queueFailedEvent;

private:
    void reEvaluateQueue();
    utils::Url::Ptr getNextUrl();
    void startDownload(utils::Url::Ptr url);
    bool isUrlEnqueuedForDownload(const std::string& url) const;
    void handleFinishedDownload(FileFetcher* fetcher);
    void handleFailedDownload(FileFetcher* fetcher, Error::Ptr error);
    void markItemAsDownloadedAndSaveBinaryData(FileFetcher* fetcher);
    FileFetcher::Ptr findSharedPtrFor(FileFetcher* fetcher) const;
    void scheduleRemovalOfFetcher(FileFetcher::Ptr fetcher);

    std::shared_ptr<DownloadRepository> repository;
    std::list<FileFetcher::Ptr> active;
    std::queue<utils::Url::Ptr> pending;
    std::unordered_map<std::string, bool> enqueued;
    int maxConcurrent;
};

}  // namespace yv::core::downloads
