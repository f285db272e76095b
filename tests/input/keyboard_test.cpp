/*
 * Checks how held keys become the game's inputs through InputQuery, in the polling mode started by
 * Start(false) and the keyboard-only mode started by Start(true). The fixture's PollAndHeld and
 * Held give the inputs held as a string of letters, and HoldKeys sets the keys held along with the
 * Num Lock state. The tests cover each key of a table alone, key combinations, query codes that
 * are never answered, when polled state changes, the direct Ctrl check, and the state before start
 * and after release. The last test checks key-name parsing on its own.
 */
#include "input_fixture.h"

namespace {

// What one key held alone gives: in the polling mode, in keyboard-only mode with Num Lock on, and
// in keyboard-only mode with Num Lock off.
struct KeyCase {
    // Name of the key, as platform::ScancodeFromKeyName reads it.
    const char* key;
    // Each expected string lists the letters held, and is empty when the key gives nothing.
    const char* polled;
    const char* keyboardOnly;
    const char* keyboardOnlyNumLockOff;
};

// When polled, a key gives the same result with Num Lock on or off. In keyboard-only mode the
// keypad digits give nothing without Num Lock. Keys missing from the game's set, and Keypad_0,
// give nothing in any mode.
constexpr KeyCase kKeyCases[] = {
    {"Z", "S", "S", "S"},
    {"X", "S", "S", "S"},
    {"Return", "S", "S", "S"},
    {"Space", "S", "S", "S"},
    {"Left_Shift", "S", "S", "S"},
    {"Right_Shift", "S", "S", "S"},
    {"Left_Ctrl", "S", "S", "S"},
    {"Right_Ctrl", "S", "S", "S"},
    {"Keypad_5", "S", "S", ""},
    // The keypad's Enter is the Enter virtual key too, but a key of its own when polled.
    {"Keypad_Enter", "", "S", "S"},
    {"Escape", "P", "P", "P"},
    {"Up", "U", "U", "U"},
    {"Down", "D", "D", "D"},
    {"Left", "L", "L", "L"},
    {"Right", "R", "R", "R"},
    {"Keypad_7", "UL", "UL", ""},
    {"Keypad_8", "U", "U", ""},
    {"Keypad_9", "UR", "UR", ""},
    {"Keypad_4", "L", "L", ""},
    {"Keypad_6", "R", "R", ""},
    {"Keypad_1", "DL", "DL", ""},
    {"Keypad_2", "D", "D", ""},
    {"Keypad_3", "DR", "DR", ""},
    {"Keypad_0", "", "", ""},
    {"A", "", "", ""},
    {"C", "", "", ""},
    {"Left_Alt", "", "", ""},
    {"Backspace", "", "", ""},
    {"Home", "", "", ""},
    {"Numlock", "", "", ""},
};

// Each key is held with Num Lock on and then off, and both times it is checked against the one
// polled column.
TEST_F(InputTest, EveryKeyGivesItsInputsWhenPolled) {
    Start(false);
    for (const KeyCase& c : kKeyCases) {
        for (bool numLock : {true, false}) {
            HoldKeys({c.key}, numLock);
            EXPECT_EQ(PollAndHeld(), c.polled) << c.key << (numLock ? " with" : " without") << " Num Lock";
        }
    }
}

// The same table in keyboard-only mode, with Num Lock on and then off for each key.
TEST_F(InputTest, EveryKeyGivesItsInputsInKeyboardOnlyMode) {
    Start(true);
    for (const KeyCase& c : kKeyCases) {
        HoldKeys({c.key}, true);
        EXPECT_EQ(PollAndHeld(), c.keyboardOnly) << c.key;
        HoldKeys({c.key}, false);
        EXPECT_EQ(PollAndHeld(), c.keyboardOnlyNumLockOff) << c.key << " without Num Lock";
    }
}

TEST_F(InputTest, SeveralKeysCombineInBothModes) {
    // Each pass ends with ReleaseInput, so that the next Start begins from nothing.
    for (bool keyboardOnly : {false, true}) {
        Start(keyboardOnly);
        HoldKeys({"Up", "Down"});
        // Opposite directions held together both show, and neither cancels the other.
        EXPECT_EQ(PollAndHeld(), "UD");
        // Keypad_7 gives UL and Keypad_3 gives DR, so with Escape and Z all six letters show. They
        // come out in the fixed order S P U D L R, whatever order the keys were given in.
        HoldKeys({"Keypad_7", "Keypad_3", "Escape", "Z"});
        EXPECT_EQ(PollAndHeld(), "SPUDLR");
        ReleaseInput();
    }
}

TEST_F(InputTest, UnknownQueryCodesAreNeverHeld) {
    for (bool keyboardOnly : {false, true}) {
        Start(keyboardOnly);
        HoldKeys({"Z", "X", "Escape", "Up", "Down", "Left", "Right", "Keypad_5", "Left_Ctrl", "Space"});
        // All six inputs are shown held first, so the false answers below come from the codes and
        // not from an empty state.
        InputQuery(INPUT_POLL);
        ASSERT_EQ(Held(), "SPUDLR");
        for (int code : {1, 3, 0x61, 0x67, 0x80, 0xFF}) {
            EXPECT_FALSE(InputQuery(static_cast<uint8_t>(code))) << code;
        }
        ReleaseInput();
    }
}

// In polling mode, Held reports the state of the last poll: repeated calls do not read the keys
// again until the next poll.
TEST_F(InputTest, PolledStateHoldsUntilTheNextPoll) {
    Start(false);
    HoldKeys({"Z"});
    EXPECT_EQ(PollAndHeld(), "S");
    HoldKeys({"Left"});
    EXPECT_EQ(Held(), "S");
    EXPECT_EQ(Held(), "S");
    EXPECT_EQ(PollAndHeld(), "L");
}

// Only the keys down at the moment of the poll count, so a press and release between two polls is
// lost.
TEST_F(InputTest, KeyPressedAndReleasedBetweenPollsIsNotSeenWhenPolled) {
    Start(false);
    EXPECT_EQ(PollAndHeld(), "");
    HoldKeys({"Escape"});
    HoldKeys({});
    EXPECT_EQ(PollAndHeld(), "");
}

TEST_F(InputTest, KeyboardOnlyModeReadsKeysAtTheQuery) {
    Start(true);
    HoldKeys({"Z"});
    EXPECT_EQ(Held(), "S");
    HoldKeys({"Escape"});
    EXPECT_EQ(Held(), "P");
    // In this mode the polling query answers false, even while Escape is held.
    EXPECT_FALSE(InputQuery(INPUT_POLL));
    HoldKeys({});
    EXPECT_EQ(Held(), "");
}

// CtrlKeyHeld answers the same way in both modes, whatever the Num Lock state. Shift, Alt and the
// other keys never count as Ctrl.
TEST_F(InputTest, CtrlIsReadDirectlyInBothModes) {
    for (bool keyboardOnly : {false, true}) {
        Start(keyboardOnly);
        for (const char* key : {"Left_Ctrl", "Right_Ctrl"}) {
            HoldKeys({key}, false);
            EXPECT_TRUE(CtrlKeyHeld()) << key;
        }
        for (const char* key : {"Left_Shift", "Z", "Left_Alt", "Escape"}) {
            HoldKeys({key});
            EXPECT_FALSE(CtrlKeyHeld()) << key;
        }
        ReleaseInput();
    }
}

TEST_F(InputTest, NothingIsHeldBeforeStartOrAfterRelease) {
    // These keys are held before Start and stay held. They are ignored until Start, show at the
    // first poll after it, and are gone after ReleaseInput.
    HoldKeys({"Z", "Escape", "Up"});
    EXPECT_EQ(PollAndHeld(), "");
    Start(false);
    EXPECT_EQ(PollAndHeld(), "SPU");
    ReleaseInput();
    EXPECT_EQ(PollAndHeld(), "");
}

// Names are matched without regard to case, and an underscore stands for a blank. An empty name, a
// lone underscore, an unknown name and a known name with extra characters all give -1.
TEST(KeyNames, ParseSdlNamesWithUnderscoresForBlanks) {
    EXPECT_EQ(platform::ScancodeFromKeyName("Z"), SDL_SCANCODE_Z);
    EXPECT_EQ(platform::ScancodeFromKeyName("z"), SDL_SCANCODE_Z);
    EXPECT_EQ(platform::ScancodeFromKeyName("Escape"), SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(platform::ScancodeFromKeyName("Left_Ctrl"), SDL_SCANCODE_LCTRL);
    EXPECT_EQ(platform::ScancodeFromKeyName("Left Ctrl"), SDL_SCANCODE_LCTRL);
    EXPECT_EQ(platform::ScancodeFromKeyName("Keypad_7"), SDL_SCANCODE_KP_7);
    for (const char* bad : {"", "_", "NoSuchKey", "Keypad_77"}) {
        EXPECT_EQ(platform::ScancodeFromKeyName(bad), -1) << bad;
    }
}

}  // namespace
