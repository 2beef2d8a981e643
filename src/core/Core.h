#pragma once

/// The process-wide singleton: owns the main queue and the data-source plugin.
///
/// getInstance() and getMainQueue() may be called from any thread. processMessages() runs main-queue
/// tasks on the calling thread, which is the one thread the application uses to drive the library.
/// The Core is never destroyed, so that a thread may reach it at any moment, also while the process
/// exits; work posted then is dropped with the process.

#include <memory>
#include <string>

namespace yv {

namespace core {
class DataSourcePlugin;
}

class AsyncQueue;

class Core {
public:
    static Core* getInstance();
    virtual ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    void initializeResources();
    void releaseResources();
    std::string getVersion() const;
    std::shared_ptr<AsyncQueue> getMainQueue() const;
    /// Runs at most 128 ready tasks of the main queue. An exception from a task reaches the caller.
    void processMessages();
    std::shared_ptr<core::DataSourcePlugin> getDataSourcePlugin();

private:
    Core();

    std::shared_ptr<core::DataSourcePlugin> dataSourcePlugin;
    std::shared_ptr<AsyncQueue> mainQueue;
};

}  // namespace yv
