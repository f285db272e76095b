#include <gtest/gtest.h>

#include "platform/scripted_input.h"

TEST(InputScript, ParsesFramesKeysBlanksAndComments) {
    platform::InputScript script;
    std::string error;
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
    for (const char* text : {"1 NoSuchKey\n", "x Z\n", "10 Z\n5 X\n"}) {
        platform::InputScript script;
        std::string error;
        EXPECT_FALSE(platform::ParseInputScript(text, script, error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos);
    }
}
