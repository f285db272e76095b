/*
 * Checks how ParseInputScript turns script text into steps. Each non-blank line that is not only a
 * comment becomes one step: a frame number, then keys, pad buttons, pad axis values and pad
 * plugging. Parsing fails on any bad entry, and the error text names the line it was on.
 */
#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"

TEST(InputScript, ParsesFramesKeysBlanksAndComments) {
    platform::InputScript script;
    std::string error;
    // Of the five lines, the whole-line comment and the blank line make no step. Line "30 -" still
    // makes a step, one that has no scancodes.
    ASSERT_TRUE(platform::ParseInputScript("# a comment\n1 Z Left_Ctrl  # trailing\n\n30 -\n31 keypad_7 F1\n",
                                           script, error))
        << error;
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].frame, 1u);
    EXPECT_EQ(script.steps[0].scancodes.size(), 2u);
    EXPECT_TRUE(script.steps[1].scancodes.empty());
    EXPECT_EQ(script.steps[2].frame, 31u);
}

TEST(InputScript, RejectsUnknownKeysBadFramesAndGoingBackwards) {
    // There are three ways to fail: an unknown key name, a frame that is not a number, and a frame
    // lower than the one before it.
    for (const char* text : {"1 NoSuchKey\n", "x Z\n", "10 Z\n5 X\n"}) {
        platform::InputScript script;
        std::string error;
        EXPECT_FALSE(platform::ParseInputScript(text, script, error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos);
    }
}

TEST(InputScript, ParsesPadButtonsAxesAndPlugging) {
    platform::InputScript script;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("100 +pad\n120 Pad_A pad_start Z Pad_LeftX=-1000 Pad_RightTrigger=500\n"
                                           "130 -pad +pad Pad_South Pad_Up\n",
                                           script, error))
        << error;
    ASSERT_EQ(script.steps.size(), 3u);
    // "+pad" counts as one pad coming in. A step that only plugs a pad in carries no buttons.
    EXPECT_EQ(script.steps[0].padsIn, 1);
    EXPECT_TRUE(script.steps[0].padButtons.empty());
    EXPECT_EQ(script.steps[1].padButtons, (std::vector<int>{0, 6}));  // SDL's A and Start
    EXPECT_EQ(script.steps[1].scancodes.size(), 1u);
    ASSERT_EQ(script.steps[1].padAxes.size(), 2u);
    // Axis values keep their sign and stay in the order they were written.
    EXPECT_EQ(script.steps[1].padAxes[0].value, -1000);
    EXPECT_EQ(script.steps[1].padAxes[1].value, 500);
    // "-pad" and "+pad" on one line are both counted, so one step can take a pad out and put one
    // in.
    EXPECT_EQ(script.steps[2].padsOut, 1);
    EXPECT_EQ(script.steps[2].padsIn, 1);
    EXPECT_EQ(script.steps[2].padButtons.size(), 2u);
}

TEST(InputScript, RejectsUnknownPadNamesAndAxisValuesOutOfRange) {
    // 1001 on a stick and -1 on a trigger are out of range. An empty value or trailing characters
    // after the number are refused, and Pad_Wheel is no known axis.
    for (const char* text : {"1 Pad_Z\n", "1 Pad_LeftX=1001\n", "1 Pad_LeftX=\n", "1 Pad_LeftX=5x\n",
                             "1 Pad_LeftTrigger=-1\n", "1 Pad_Wheel=3\n"}) {
        platform::InputScript script;
        std::string error;
        EXPECT_FALSE(platform::ParseInputScript(text, script, error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}
