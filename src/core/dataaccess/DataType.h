#pragma once

/// The base of a value in a mixed row; values are told apart by their dynamic type.
///
/// A value is never changed after construction, so it may be shared and read from any thread.

namespace yv::core::dataaccess {

class DataType {
public:
    virtual ~DataType() = default;
};

}  // namespace yv::core::dataaccess
