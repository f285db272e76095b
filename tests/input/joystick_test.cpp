/*
 * Checks how joystick axes and buttons become the six logical inputs: ScaleAxis mapping raw travel
 * onto a range past a dead zone, the 200 threshold for a direction, built-in and stored button
 * roles, several joysticks combined with each other and with keys, keyboard-only mode, devices
 * whose set-up fails, the limit of sixteen, and devices plugged in or pulled out during play.
 * Fixture tests attach virtual sticks before or after Start and read the result through
 * PollAndHeld.
 */
#include <algorithm>
#include <iterator>

#include "input_fixture.h"

namespace {

constexpr int16_t kFullLeft = -32768;
constexpr int16_t kFullRight = 32767;

// The raw position that reads as exactly this value in -1000..1000 with the 1 % dead zone.
int16_t RawFor(int32_t value) {
    // Scans upward, so the lowest raw position reading exactly the value is returned; a value the
    // mapping skips fails the test and gives the centre.
    for (int raw = -32768; raw <= 32767; ++raw) {
        if (platform::ScaleAxis(static_cast<int16_t>(raw), -1000, 1000, 100) == value) return static_cast<int16_t>(raw);
    }
    ADD_FAILURE() << "no raw position reads " << value;
    return 0;
}

TEST(ScaleAxis, SpreadsTheTravelOutsideTheDeadZoneOverTheRange) {
    EXPECT_EQ(platform::ScaleAxis(0, -1000, 1000, 100), 0);
    EXPECT_EQ(platform::ScaleAxis(kFullRight, -1000, 1000, 100), 1000);
    EXPECT_EQ(platform::ScaleAxis(kFullLeft, -1000, 1000, 100), -1000);
    // 1 % of the travel on either side reads as the centre.
    EXPECT_EQ(platform::ScaleAxis(327, -1000, 1000, 100), 0);
    EXPECT_EQ(platform::ScaleAxis(-327, -1000, 1000, 100), 0);
    // 400 lies just past the dead zone, so it must already read off centre, on the right side.
    EXPECT_GT(platform::ScaleAxis(400, -1000, 1000, 100), 0);
    EXPECT_LT(platform::ScaleAxis(-400, -1000, 1000, 100), 0);
    // Without a dead zone the half throw is half the range; an uneven range keeps its centre.
    EXPECT_EQ(platform::ScaleAxis(16384, -1000, 1000, 0), 500);
    EXPECT_EQ(platform::ScaleAxis(kFullRight, 0, 100, 0), 100);
    // The centre of the raw travel reads as the middle of the range, 50, not its low end.
    EXPECT_EQ(platform::ScaleAxis(0, 0, 100, 0), 50);
    // With 100 standing for 1 %, 10000 swallows the whole travel, so even full right reads 0.
    EXPECT_EQ(platform::ScaleAxis(kFullRight, -1000, 1000, 10000), 0);
    // Starts at the lowest value, which full left reads; each sample, seven raw steps apart, must
    // not fall below the one before.
    int32_t previous = -1000;
    for (int raw = -32768; raw <= 32767; raw += 7) {
        int32_t value = platform::ScaleAxis(static_cast<int16_t>(raw), -1000, 1000, 100);
        ASSERT_GE(value, previous) << raw;
        previous = value;
    }
}

TEST_F(InputTest, StickBeyondTwoHundredIsADirection) {
    SDL_Joystick* stick = AttachStick();
    Start(false);
    struct Case {
        int32_t x, y;
        const char* held;
    };
    // Exactly 200 still reads as centre on either axis and 201 is a direction; negative y is up,
    // positive y down, and a corner holds two letters.
    for (const Case& c : {Case{200, 0, ""}, Case{-200, 0, ""}, Case{0, 200, ""}, Case{0, -200, ""},
                          Case{201, 0, "R"}, Case{-201, 0, "L"}, Case{0, 201, "D"}, Case{0, -201, "U"},
                          Case{1000, -1000, "UR"}, Case{-1000, 1000, "DL"}, Case{0, 0, ""}}) {
        MoveStick(stick, RawFor(c.x), RawFor(c.y));
        EXPECT_EQ(PollAndHeld(), c.held) << c.x << ", " << c.y;
    }
}

TEST_F(InputTest, StickPushedFurthestWinsAndTiesGoToTheEarlierJoystick) {
    SDL_Joystick* first = AttachStick();
    SDL_Joystick* second = AttachStick();
    Start(false);
    struct Case {
        int32_t firstX, secondX;
        const char* held;
    };
    // The stick pushed further decides the axis whatever its sign; at -1000 against 1000 the first
    // attached wins. 150 alone stays inside the threshold.
    for (const Case& c : {Case{-300, 500, "R"}, Case{500, -300, "R"}, Case{-500, 300, "L"}, Case{300, -500, "L"},
                          Case{-1000, 1000, "L"}, Case{1000, -1000, "R"}, Case{0, 250, "R"}, Case{150, 0, ""}}) {
        MoveStick(first, RawFor(c.firstX), 0);
        MoveStick(second, RawFor(c.secondX), 0);
        EXPECT_EQ(PollAndHeld(), c.held) << c.firstX << " / " << c.secondX;
    }
}

TEST_F(InputTest, ButtonsActByTheirRoles) {
    SDL_Joystick* stick = AttachStick(2, 20);
    Start(false);
    // The built-in roles: buttons 1 and 2 shoot, button 3 pauses, the rest do nothing.
    struct Case {
        int button;
        const char* held;
    };
    // The stick has twenty buttons, so 16 and 17 exist but carry no role.
    for (const Case& c : {Case{1, "S"}, Case{2, "S"}, Case{3, "P"}, Case{4, ""}, Case{16, ""}, Case{17, ""}}) {
        PressButton(stick, c.button);
        EXPECT_EQ(PollAndHeld(), c.held) << "button " << c.button;
        PressButton(stick, c.button, false);
        EXPECT_EQ(PollAndHeld(), "") << "button " << c.button;
    }
}

TEST_F(InputTest, StoredButtonRolesActAndOtherRolesDoNothing) {
    // One role per button, index 0 for button 1: 1 shoots, 3 pauses, and 2, 4 and 0xFF do nothing.
    // Button 1 stored as 0 no longer shoots, so stored roles replace the built-in ones.
    const uint8_t stored[16] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0xFF, 0, 0, 0, 1};
    std::copy(std::begin(stored), std::end(stored), Settings.Buttons);
    SDL_Joystick* stick = AttachStick();
    Start(false);
    struct Case {
        int button;
        const char* held;
    };
    for (const Case& c : {Case{1, ""}, Case{2, ""}, Case{3, ""}, Case{10, "P"}, Case{11, ""}, Case{12, ""},
                          Case{16, "S"}}) {
        PressButton(stick, c.button);
        EXPECT_EQ(PollAndHeld(), c.held) << "button " << c.button;
        PressButton(stick, c.button, false);
    }
}

TEST_F(InputTest, ButtonsOfAllJoysticksCount) {
    SDL_Joystick* first = AttachStick();
    SDL_Joystick* second = AttachStick();
    Start(false);
    PressButton(second, 3);
    EXPECT_EQ(PollAndHeld(), "P");
    PressButton(first, 1);
    // Letters come in the fixed order of Held, so shot from one stick and pause from the other
    // read "SP".
    EXPECT_EQ(PollAndHeld(), "SP");
    PressButton(second, 3, false);
    EXPECT_EQ(PollAndHeld(), "S");
}

TEST_F(InputTest, JoystickStateHoldsBetweenPollsAndShortPressesAreMissed) {
    SDL_Joystick* stick = AttachStick();
    Start(false);
    MoveStick(stick, kFullLeft, 0);
    PressButton(stick, 1);
    EXPECT_EQ(PollAndHeld(), "SL");
    MoveStick(stick, 0, 0);
    PressButton(stick, 1, false);
    // Held repeats the last poll; only a poll takes the new state.
    EXPECT_EQ(Held(), "SL");
    EXPECT_EQ(PollAndHeld(), "");
    PressButton(stick, 3);
    PressButton(stick, 3, false);
    // A press and release both between polls is never seen.
    EXPECT_EQ(PollAndHeld(), "");
}

TEST_F(InputTest, JoysticksAndKeysCombine) {
    SDL_Joystick* stick = AttachStick();
    Start(false);
    HoldKeys({"Up"});
    MoveStick(stick, kFullRight, 0);
    PressButton(stick, 3);
    EXPECT_EQ(PollAndHeld(), "PUR");
}

TEST_F(InputTest, KeyboardOnlyModeIgnoresJoysticks) {
    SDL_Joystick* stick = AttachStick();
    Start(true);
    MoveStick(stick, kFullLeft, kFullLeft);
    PressButton(stick, 1);
    PressButton(stick, 3);
    SDL_JoystickUpdate();
    EXPECT_EQ(PollAndHeld(), "");
}

TEST_F(InputTest, JoystickWhoseSetUpFailsIsLeftOut) {
    // Without a Y axis the stick's range cannot be set.
    SDL_Joystick* oneAxis = AttachStick(1, 16);
    SDL_Joystick* good = AttachStick();
    Start(false);
    // Its button is not read either, so the whole device is left out, not only its axes.
    MoveStick(oneAxis, kFullRight, 0);
    PressButton(oneAxis, 3);
    EXPECT_EQ(PollAndHeld(), "");
    PressButton(good, 1);
    MoveStick(good, 0, kFullRight);
    EXPECT_EQ(PollAndHeld(), "SD");
}

TEST_F(InputTest, AtMostSixteenJoysticksAreUsed) {
    std::vector<SDL_Joystick*> all;
    for (int i = 0; i < 17; ++i) all.push_back(AttachStick());
    ASSERT_EQ(SDL_NumJoysticks(), 17);
    Start(false);
    // Index 16 is the seventeenth device, past the limit; index 15 is still used.
    PressButton(all[16], 1);
    EXPECT_EQ(PollAndHeld(), "");
    PressButton(all[15], 3);
    EXPECT_EQ(PollAndHeld(), "P");
}

TEST_F(InputTest, JoystickAttachedAfterStartIsSeenAtOnce) {
    Start(false);
    SDL_Joystick* late = AttachStick();
    PressButton(late, 1);
    MoveStick(late, kFullLeft, 0);
    // Read on the next poll without calling Start again.
    EXPECT_EQ(PollAndHeld(), "SL");
}

}  // namespace

namespace {

TEST_F(InputTest, JoystickUnpluggedDuringPlayReadsAsCentredAndReleased) {
    SDL_Joystick* stick = AttachStick();
    SDL_Joystick* other = AttachStick();
    Start(false);
    MoveStick(stick, kFullLeft, 0);
    PressButton(stick, 1);
    PressButton(other, 3);
    EXPECT_EQ(PollAndHeld(), "SPL");
    SDL_JoystickClose(stick);
    // Dropped from the fixture's list so TearDown does not close it again; it was attached first,
    // so it sits at index 0.
    sticks.erase(sticks.begin());
    SDL_JoystickDetachVirtual(0);
    // The pulled-out stick's shot and left go at once, while the other's pause stays, on this poll
    // and the next.
    EXPECT_EQ(PollAndHeld(), "P");
    EXPECT_EQ(PollAndHeld(), "P");
}

}  // namespace
