#pragma once

/// A text value of a mixed row. It owns its own copy of the text; safe to read from any thread.

#include <string>

#include "core/dataaccess/DataType.h"

namespace yv::core::dataaccess {

class TextDataType : public DataType {
public:
    explicit TextDataType(const std::string& text);
    ~TextDataType() override;

    const std::string& getString() const;

private:
    std::string text;
};

}  // namespace yv::core::dataaccess
