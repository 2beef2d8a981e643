#pragma once

/// A row as the store passes it between its layers: its id, its group's id and its values in order.
///
/// A plain record without locks; it owns its value list and shares the values themselves.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dataaccess/DataValue.h"

namespace yv::core::dataaccess {

class DataRow {
public:
    using Ptr = std::shared_ptr<DataRow>;

    void setId(std::string value) { id = std::move(value); }
    void setGroupId(std::string value) { groupId = std::move(value); }
    void addValue(std::shared_ptr<DataValue> value) { values.push_back(std::move(value)); }

    std::string getId() const { return id; }
    std::string getGroupId() const { return groupId; }
    std::vector<std::shared_ptr<DataValue>>& getValues() { return values; }
    const std::vector<std::shared_ptr<DataValue>>& getValues() const { return values; }

private:
    std::string id;
    std::string groupId;
    std::vector<std::shared_ptr<DataValue>> values;
};

}  // namespace yv::core::dataaccess
