#pragma once

/// Opens data stores by name: a name becomes a file in the data directory, opened by the factory when one
/// is set and otherwise as an SQLite store.
///
/// The Core owns the plugin. Any thread may call it; a lock keeps the setters and create apart, and
/// every create gives a new store that the caller owns. Whatever opening throws reaches the caller.

#include <memory>
#include <mutex>
#include <string>

#include "core/Plugin.h"

namespace yv::core {

namespace dataaccess {
class DataSource;
class DataSourceFactory;
}  // namespace dataaccess

class DataSourcePlugin : public Plugin {
public:
    DataSourcePlugin();
    ~DataSourcePlugin() override;

    /// The store over dataDirectory + "/" + name; neither part is examined.
    std::shared_ptr<dataaccess::DataSource> create(std::string name);

    void setFactory(std::shared_ptr<dataaccess::DataSourceFactory> factory);
    void setDataDirectory(std::string directory);

private:
    std::shared_ptr<dataaccess::DataSourceFactory> factory;
    std::string dataDirectory;
    std::mutex lock;
};

}  // namespace yv::core
