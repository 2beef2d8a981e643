#pragma once

/// Collects the lines that the library writes to the log while it exists.
///
/// One capture at a time. Lines from any thread are collected; reading is thread-safe.

#include <mutex>
#include <string>
#include <vector>

namespace yv::test {

struct LogLine {
    int priority;
    std::string tag;
    std::string text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    /// The number of lines whose text contains the given piece.
    size_t count(const std::string& piece) const;
    void clear();

private:
    static void receive(void* context, int priority, const char* tag, const char* text);

    mutable std::mutex lock;
    std::vector<LogLine> collected;
};

}  // namespace yv::test
