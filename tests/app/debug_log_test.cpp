/*
 * Tests the debug log: how lines and the header are formatted, that level zero writes nothing and
 * hands its argument back, and that the first logged line replaces an older log file with a header
 * before later lines are appended. The fixture runs each test inside a temporary folder, then
 * restores the working directory and the level.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "services/debug_log.h"
#include "support/headless_run.h"

using test_support::ReadFile;
using test_support::TempFolder;

namespace {

class DebugLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getcwd(cwd_, sizeof cwd_)) cwd_[0] = 0;
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        // Cleared so that each test's first logged line starts a new file, as the truncation test
        // expects.
        logStarted = 0;
    }
    void TearDown() override {
        debugLevel = 0;
        if (cwd_[0] && chdir(cwd_) != 0) {
        }
    }
    TempFolder folder_;
    char cwd_[4096];
};

}  // namespace

TEST(DebugLog, LinePadsHourWithBlankAndKeepsPercentLiteral) {
    LogClockReading t{2026, 3, 4, 9, 5, 3, 7};
    // The text is copied as it stands and is not used as a format string.
    EXPECT_EQ(FormatLogLine(t, "100% done %s"), "[ 9:05:03.007] 100% done %s\r\n");
    EXPECT_EQ(FormatLogLine(t, nullptr), "[ 9:05:03.007] (null)\r\n");
    EXPECT_EQ(FormatLogHeader(t), "KESTOVAR \x91\xcc\x8c\xb1\x94\xc5 Starting... [2026/ 3/ 4]\r\n");
}

TEST_F(DebugLogFile, LevelZeroTouchesNoFileAndReturnsItsArgument) {
    debugLevel = 0;
    const char* message = "ウィンドウを生成します";
    EXPECT_EQ(DebugLog(message), message);
    EXPECT_EQ(DebugLog(nullptr), nullptr);
    EXPECT_NE(access(kLogFileName, F_OK), 0);
}

TEST_F(DebugLogFile, FirstLineTruncatesWithHeaderThenLinesAppendInShiftJis) {
    {
        std::FILE* old = std::fopen(kLogFileName, "wb");
        std::fputs("an earlier run's log that must go\r\n", old);
        std::fclose(old);
    }
    debugLevel = 1;
    DebugLog("多重起動チェック");
    DebugLog(nullptr);
    std::string bytes = ReadFile(kLogFileName);
    EXPECT_EQ(bytes.find("earlier"), std::string::npos);
    EXPECT_EQ(bytes.rfind("KESTOVAR \x91\xcc\x8c\xb1\x94\xc5 Starting... [", 0), 0u);
    // Three lines, each ending in CR LF; the Japanese text is Shift-JIS.
    size_t lines = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++lines;
    // The header, the text line and the null line.
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(bytes.find("] \x91\xbd\x8f\x64\x8b\x4e\x93\xae\x83\x60\x83\x46\x83\x62\x83\x4e\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("] (null)\r\n"), std::string::npos);
}
