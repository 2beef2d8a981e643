#pragma once

/// Small helpers of the DASH tests: XML snippets in and out, data files, thrown messages.

#include <tinyxml.h>

#include <memory>
#include <string>

namespace yv::test::dash {

/// A parsed snippet; the test fails when it is not XML.
std::unique_ptr<TiXmlDocument> parseXml(const std::string& text);

/// The element as XML on one line, attributes in their order.
std::string printCompact(const TiXmlElement& element);

std::string readDataFile(const std::string& name);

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
