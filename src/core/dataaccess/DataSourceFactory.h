#pragma once

/// Makes the data store for a database path; an application supplies one to the data-source plugin.
///
/// The plugin may call create from any thread that opens stores; whatever it throws reaches the caller.

#include <memory>
#include <string>

#include "core/dataaccess/DataSource.h"

namespace yv::core::dataaccess {

class DataSourceFactory {
public:
    virtual std::shared_ptr<DataSource> create(std::string path) = 0;
    virtual ~DataSourceFactory() = default;
};

}  // namespace yv::core::dataaccess
