#pragma once

/// A byte value of a mixed row. It shares the bytes with whoever made it, without copying them, so a
/// change that the maker makes to the bytes is seen through the value; the sharers agree on threads.

#include <memory>
#include <vector>

#include "core/dataaccess/DataType.h"

namespace yv::core::dataaccess {

class BinaryDataType : public DataType {
public:
    explicit BinaryDataType(std::shared_ptr<std::vector<char>> data);
    ~BinaryDataType() override;

    std::shared_ptr<std::vector<char>> getData() const;

private:
    std::shared_ptr<std::vector<char>> data;
};

}  // namespace yv::core::dataaccess
