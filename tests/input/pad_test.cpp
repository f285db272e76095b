// Pads with a standard layout (SDL's game controllers), as players hold them.
#include "input_fixture.h"

namespace {

TEST_F(InputTest, PadSouthShootsStartPausesDpadAndLeftStickMove) {
    SDL_Joystick* pad = AttachPad();
    Start(false);
    struct Case {
        SDL_GameControllerButton button;
        const char* held;
    };
    // South and Start have their roles on every pad; the others act by the button roles their
    // numbers get (built in: buttons 1 and 2 shoot, 3 pauses).
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, "S"}, Case{SDL_CONTROLLER_BUTTON_B, "S"},
                          Case{SDL_CONTROLLER_BUTTON_X, "P"}, Case{SDL_CONTROLLER_BUTTON_Y, ""},
                          Case{SDL_CONTROLLER_BUTTON_START, "P"}, Case{SDL_CONTROLLER_BUTTON_BACK, ""},
                          Case{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""}, Case{SDL_CONTROLLER_BUTTON_DPAD_UP, "U"},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, "D"}, Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, "L"},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "R"}}) {
        PressPad(pad, c.button);
        EXPECT_EQ(PollAndHeld(), c.held) << SDL_GameControllerGetStringForButton(c.button);
        PressPad(pad, c.button, false);
        EXPECT_EQ(PollAndHeld(), "") << SDL_GameControllerGetStringForButton(c.button);
    }
    struct StickCase {
        int16_t x, y;
        const char* held;
    };
    // The left stick with the joystick's dead zone and threshold; the right stick does nothing.
    for (const StickCase& c : {StickCase{-32768, 0, "L"}, StickCase{32767, 32767, "DR"}, StickCase{0, -32768, "U"},
                               StickCase{-6000, 0, ""}, StickCase{-8000, 0, "L"}}) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.x);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.y);
        EXPECT_EQ(PollAndHeld(), c.held) << c.x << ", " << c.y;
    }
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    EXPECT_EQ(PollAndHeld(), "");
}

TEST_F(InputTest, PadButtonsTakeTheStoredRolesByTheirStandardNumbers) {
    // Button 4 (north) shoots, 8 (Start) has no role of its own number, 5 (left shoulder) pauses.
    const uint8_t stored[16] = {0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(stored), std::end(stored), Settings.Buttons);
    SDL_Joystick* pad = AttachPad();
    Start(false);
    struct Case {
        SDL_GameControllerButton button;
        const char* held;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_Y, "S"}, Case{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "P"},
                          Case{SDL_CONTROLLER_BUTTON_B, ""}, Case{SDL_CONTROLLER_BUTTON_X, ""},
                          Case{SDL_CONTROLLER_BUTTON_A, "S"}, Case{SDL_CONTROLLER_BUTTON_START, "P"}}) {
        PressPad(pad, c.button);
        EXPECT_EQ(PollAndHeld(), c.held) << SDL_GameControllerGetStringForButton(c.button);
        PressPad(pad, c.button, false);
    }
}

TEST_F(InputTest, KeyboardOnlyModeIgnoresPads) {
    SDL_Joystick* pad = AttachPad();
    Start(true);
    PressPad(pad, SDL_CONTROLLER_BUTTON_A);
    PressPad(pad, SDL_CONTROLLER_BUTTON_START);
    PressPad(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(PollAndHeld(), "");
}

TEST_F(InputTest, PadsComeAndGoWhileRunningUpToSixteen) {
    Start(false);
    EXPECT_FALSE(PadPulledOutAtLastPoll());
    SDL_Joystick* first = AttachPad("First");
    PressPad(first, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(PollAndHeld(), "S");
    EXPECT_FALSE(PadPulledOutAtLastPoll());
    Unplug(first);
    EXPECT_EQ(PollAndHeld(), "");
    EXPECT_TRUE(PadPulledOutAtLastPoll());
    EXPECT_EQ(PollAndHeld(), "");
    EXPECT_FALSE(PadPulledOutAtLastPoll());

    // Sixteen at once; the seventeenth waits for a free place.
    std::vector<SDL_Joystick*> pads;
    for (int i = 0; i < 17; ++i) pads.push_back(AttachPad());
    PressPad(pads[16], SDL_CONTROLLER_BUTTON_START);
    PressPad(pads[15], SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(PollAndHeld(), "S");
    Unplug(pads[0]);
    EXPECT_EQ(PollAndHeld(), "SP");
    EXPECT_TRUE(PadPulledOutAtLastPoll());
}

}  // namespace
