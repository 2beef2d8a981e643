/*
 * Checks the text, tag and priority of log lines, and the mask that switches levels on and off.
 * Most cases call the log function directly with a fixed location and read the line back through a
 * LogCapture. The mask case goes through the macros instead, since they decide whether the
 * arguments are evaluated at all. The mask is shared by the whole process, so a case that changes
 * it has to put it back.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/LogCapture.h"

namespace {

using yv::test::LogCapture;

// Restores the mask on every way out of a test, including the early return of a failed ASSERT;
// otherwise later cases would run with a level switched off.
class MaskGuard {
public:
    MaskGuard() : saved(*_YVVantrelMacroLoggerLevel) {}
    ~MaskGuard() { *_YVVantrelMacroLoggerLevel = saved; }

private:
    int saved;
};

int evaluations = 0;
// Stands as a macro argument, so that the count shows whether the argument was evaluated.
int counted() {
    return ++evaluations;
}

TEST(Log, WritesOneLineOfTheFixedLayout) {
    LogCapture capture;
    _LoggerStmt(16, 0, nullptr, "a", "void f()", 7, "x=%d", 5);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, 3);
    EXPECT_EQ(lines[0].tag, "native");
    // The location is padded on the left: 20 blanks and the 12 characters of "a:7 void f()" make
    // 32.
    std::regex layout(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} [0-9a-f]+ <DEBUG> \[ {20}a:7 void f\(\)\] x=5\n$)");
    EXPECT_TRUE(std::regex_match(lines[0].text, layout)) << lines[0].text;
}

TEST(Log, MapsEachLevelToItsWordAndPriority) {
    const struct {
        int level;
        const char* word;
        int priority;
    } cases[] = {
        {1, "<ASSERT> [", 7}, {2, "<ERROR> [", 6},  {4, "<WARN> [", 5},
        {8, "<INFO> [", 4},   {16, "<DEBUG> [", 3}, {3, " [", 3},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        _LoggerStmt(c.level, 0, nullptr, "f.cpp", "g", 1, "m");
        auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, c.priority) << c.level;
        EXPECT_NE(lines[0].text.find(c.word), std::string::npos) << lines[0].text;
        // 3 combines the bits of two levels and equals neither, so the line has no level word at
        // all.
        if (c.level == 3) {
            EXPECT_EQ(lines[0].text.find('<'), std::string::npos) << lines[0].text;
        }
    }
}

TEST(Log, PlacesTheObjectPointerBeforeTheLevelWord) {
    LogCapture capture;
    int object = 0;
    _LoggerStmt(2, 0, &object, "f.cpp", "g", 1, "m");
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, " %p <ERROR> ", static_cast<void*>(&object));
    EXPECT_NE(capture.lines().at(0).text.find(pointer), std::string::npos) << capture.lines().at(0).text;
}

TEST(Log, WritesALongLocationWholeAndKeepsPercentSigns) {
    LogCapture capture;
    const std::string function(40, 'x');
    // The message arrives as an argument, so its own "%20b" and "%d" must not be formatted a
    // second time.
    _LoggerStmt(4, 0, nullptr, "file.cpp", function.c_str(), 12, "%s", "http://h/a%20b %d");
    const std::string text = capture.lines().at(0).text;
    EXPECT_NE(text.find("<WARN> [file.cpp:12 " + function + "] http://h/a%20b %d\n"), std::string::npos) << text;
}

TEST(Log, WritesAnEmptyMessageWhenFormattingYieldsNothingOrFails) {
    // In the C locale a wide character above 0x7F cannot be converted, so formatting fails.
    const wchar_t unconvertible[] = {0xE9, 0};
    LogCapture capture;
    _LoggerStmt(16, 0, nullptr, "f", "g", 1, "%s", "");
    _LoggerStmt(16, 0, nullptr, "f", "g", 1, "%ls", unconvertible);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The last four characters are the end of the function name, the bracket, a blank and the line
    // end, so nothing stands where the message would.
    for (const auto& line : lines) EXPECT_EQ(line.text.substr(line.text.size() - 4), "g] \n") << line.text;
}

TEST(Log, ADisabledLevelEvaluatesNothing) {
    MaskGuard guard;
    LogCapture capture;
    *_YVVantrelMacroLoggerLevel = 0xFF & ~yv::LogLevelDebug;
    evaluations = 0;
    YV_LOG_DEBUG(nullptr, "%d", counted());
    YV_LOG_ERROR(nullptr, "%d", counted());
    // Just the error macro evaluated its argument; the debug macro skipped the call to counted.
    EXPECT_EQ(evaluations, 1);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].text.find("LogTest.cpp:"), std::string::npos);
}

TEST(Log, TheMaskStartsWithEveryLevelOn) {
    EXPECT_EQ(*_YVVantrelMacroLoggerLevel, 0xFF);
}

}  // namespace
