#pragma once

/// A column as the store passes it between its layers: its id, its name and the id of its group.
///
/// A plain record without locks; it belongs to the one operation that made it.

#include <memory>
#include <string>
#include <utility>

namespace yv::core::dataaccess {

class DataColumn {
public:
    using Ptr = std::shared_ptr<DataColumn>;

    void setId(std::string value) { id = std::move(value); }
    void setName(std::string value) { name = std::move(value); }
    void setGroupId(std::string value) { groupId = std::move(value); }
    std::string getId() const { return id; }

private:
    std::string id;
    std::string name;
    std::string groupId;
};

}  // namespace yv::core::dataaccess
