#include "support/LogCapture.h"

#include "HostLog.h"

namespace yv::test {

LogCapture::LogCapture() {
    hostLogSetSink(&LogCapture::receive, this);
}

LogCapture::~LogCapture() {
    hostLogSetSink(nullptr, nullptr);
}

void LogCapture::receive(void* context, int priority, const char* tag, const char* text) {
    auto* self = static_cast<LogCapture*>(context);
    std::lock_guard<std::mutex> guard(self->lock);
    self->collected.push_back({priority, tag, text});
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> guard(lock);
    return collected;
}

size_t LogCapture::count(const std::string& piece) const {
    std::lock_guard<std::mutex> guard(lock);
    size_t n = 0;
    for (const auto& line : collected) n += line.text.find(piece) != std::string::npos;
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> guard(lock);
    collected.clear();
}

}  // namespace yv::test
