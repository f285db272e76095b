#include <gtest/gtest.h>

#include "app/debug_log.h"

TEST(DebugLog, LinePadsHourWithBlankAndKeepsPercentLiteral) {
    LogClockReading t{2026, 3, 4, 9, 5, 3, 7};
    EXPECT_EQ(FormatLogLine(t, "100% done"), "[ 9:05:03.007] 100% done\r\n");
    EXPECT_EQ(FormatLogLine(t, nullptr), "[ 9:05:03.007] (null)\r\n");
}
