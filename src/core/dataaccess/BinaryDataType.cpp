#include "core/dataaccess/BinaryDataType.h"

#include <utility>

namespace yv::core::dataaccess {

BinaryDataType::BinaryDataType(std::shared_ptr<std::vector<char>> data) : data(std::move(data)) {}

BinaryDataType::~BinaryDataType() = default;

std::shared_ptr<std::vector<char>> BinaryDataType::getData() const {
    return data;
}

}  // namespace yv::core::dataaccess
