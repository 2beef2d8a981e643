#pragma once

/// A group as the store passes it between its layers: its id (decimal text, empty until stored) and name.
///
/// A plain record without locks; it belongs to the one operation that made it.

#include <memory>
#include <string>
#include <utility>

namespace yv::core::dataaccess {

class DataGroup {
public:
    using Ptr = std::shared_ptr<DataGroup>;

    void setId(std::string value) { id = std::move(value); }
    void setName(std::string value) { name = std::move(value); }
    std::string getId() const { return id; }

private:
    std::string id;
    std::string name;
};

}  // namespace yv::core::dataaccess
