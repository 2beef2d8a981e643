#pragma once

/// Fetches one URL with a NetworkRequest, pumping the main queue until it finishes or fails.

#include <string>

#include "core/Error.h"

namespace yv::test {

struct Outcome {
    bool finished = false;
    Error::Ptr error;
    std::string body;

    int code() const;
    int httpStatus() const;
};

/// Fails the test when no outcome comes within ten seconds.
Outcome fetch(const std::string& url);

}  // namespace yv::test
