/*
 * Wraps TinyXML and file reading for the tests, reporting trouble as a non-fatal test failure.
 */
#include "DashTestSupport.h"

#include <gtest/gtest.h>

#include "support/Files.h"

namespace yv::test::dash {

std::unique_ptr<TiXmlDocument> parseXml(const std::string& text) {
    auto document = std::make_unique<TiXmlDocument>();
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    EXPECT_EQ(document->ErrorId(), 0) << document->ErrorDesc() << " in " << text;
    return document;
}

std::string printCompact(const TiXmlElement& element) {
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    element.Accept(&printer);
    return printer.Str();
}

std::string readDataFile(const std::string& name) {
    const auto text = readWholeFile(std::string(YV_DASH_TEST_DATA) + "/" + name);
    EXPECT_TRUE(text) << name;
    // EXPECT_TRUE does not stop the function, so an unreadable file still needs a value: the
    // caller goes on with an empty text.
    return text.value_or("");
}

}  // namespace yv::test::dash
