#include "core/DataSourcePlugin.h"

#include <utility>

#include "core/Core.h"
#include "core/dataaccess/DataSource.h"
#include "core/dataaccess/DataSourceFactory.h"

namespace yv::core {

DataSourcePlugin::DataSourcePlugin() = default;

DataSourcePlugin::~DataSourcePlugin() = default;

std::shared_ptr<dataaccess::DataSource> DataSourcePlugin::create(std::string name) {
    std::shared_ptr<dataaccess::DataSourceFactory> chosenFactory;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(lock);
        chosenFactory = factory;
        path = dataDirectory + "/" + name;
    }
    // Opened outside the lock: opening a file may take long and must not hold up other callers.
    if (chosenFactory) return chosenFactory->create(path);
    return dataaccess::DataSource::create(path);
}

void DataSourcePlugin::setFactory(std::shared_ptr<dataaccess::DataSourceFactory> newFactory) {
    std::lock_guard<std::mutex> guard(lock);
    factory = std::move(newFactory);
}

void DataSourcePlugin::setDataDirectory(std::string directory) {
    std::lock_guard<std::mutex> guard(lock);
    dataDirectory = std::move(directory);
}

}  // namespace yv::core

namespace yv {

std::shared_ptr<core::DataSourcePlugin> Core::getDataSourcePlugin() {
    static std::mutex creation;
    std::lock_guard<std::mutex> guard(creation);
    if (!dataSourcePlugin) dataSourcePlugin = std::make_shared<core::DataSourcePlugin>();
    return dataSourcePlugin;
}

}  // namespace yv
