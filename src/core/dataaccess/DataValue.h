#pragma once

/// One stored value as the store passes it between its layers: its own id, its text, its bytes (null for a
/// text value) and the ids and names of the column, row and group it belongs to.
///
/// A plain record without locks; the bytes are shared, not copied, with whoever else holds them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace yv::core::dataaccess {

class DataValue {
public:
    void setId(std::string value) { id = std::move(value); }
    void setTextValue(std::string value) { textValue = std::move(value); }
    void setColumnId(std::string value) { columnId = std::move(value); }
    void setColumnName(std::string value) { columnName = std::move(value); }
    void setRowId(std::string value) { rowId = std::move(value); }
    void setGroupId(std::string value) { groupId = std::move(value); }
    void setBinary(std::shared_ptr<std::vector<char>> value) { binary = std::move(value); }

    std::string getId() const { return id; }
    std::string getTextValue() const { return textValue; }
    std::string getColumnId() const { return columnId; }
    std::string getColumnName() const { return columnName; }
    std::string getRowId() const { return rowId; }
    std::string getGroupId() const { return groupId; }
    std::shared_ptr<std::vector<char>> getBinary() const { return binary; }

private:
    std::string id;
    std::string textValue;
    std::string columnId;
    std::string columnName;
    std::string rowId;
    std::string groupId;
    std::shared_ptr<std::vector<char>> binary;
};

}  // namespace yv::core::dataaccess
