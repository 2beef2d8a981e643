#pragma once

/// Small helpers of the DASH tests: XML snippets in and out, data files, thrown messages.

#include <tinyxml.h>

#include <memory>
#include <ostream>
#include <string>

namespace yv::test::dash {

/// A parsed snippet; the test fails when it is not XML.
std::unique_ptr<TiXmlDocument> parseXml(const std::string& text);

/// The element as XML on one line, attributes in their order.
std::string printCompact(const TiXmlElement& element);

std::string readDataFile(const std::string& name);

/// A chunk as a test compares it: its URL and its duration in seconds.
struct Chunk {
    std::string url;
    float duration;
    bool operator==(const Chunk& other) const { return url == other.url && duration == other.duration; }
};

inline std::ostream& operator<<(std::ostream& out, const Chunk& chunk) {
    return out << chunk.url << " (" << chunk.duration << " s)";
}

/// The message of the exception of type E that the call throws, or "" when it throws none.
template <typename E, typename F>
std::string thrownMessage(F call) {
    try {
        call();
    } catch (const E& failure) {
        return failure.what();
    }
    return "";
}

}  // namespace yv::test::dash
