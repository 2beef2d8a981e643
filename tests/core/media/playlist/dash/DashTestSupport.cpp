#include "DashTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
    std::ifstream file(std::string(YV_DASH_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace yv::test::dash
