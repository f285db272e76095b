// The player's own keys and pad button roles, and Alt+Enter, which is never a press.
#include <algorithm>

#include "input_fixture.h"
#include "services/key_bindings.h"

namespace {

uint8_t Key(const char* name) {
    int number = platform::KeyNumberOfScancode(platform::ScancodeFromKeyName(name));
    EXPECT_GE(number, 0) << name;
    return static_cast<uint8_t>(number);
}

TEST(KeyBindingRules, DefaultsAreTheBuiltInTable) {
    const KeyBindings keys = DefaultKeyBindings();
    const char* expected[kLogicalInputCount] = {
        "Z, X, Enter, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl, Keypad 5",
        "Esc",
        "Up, Keypad 7, Keypad 8, Keypad 9",
        "Down, Keypad 1, Keypad 2, Keypad 3",
        "Left, Keypad 1, Keypad 4, Keypad 7",
        "Right, Keypad 3, Keypad 6, Keypad 9"};
    for (int input = 0; input < kLogicalInputCount; ++input)
        EXPECT_EQ(BoundKeyNames(keys, input), expected[input]) << input;
    KeyBindings decoded;
    const std::vector<uint8_t> stored = EncodeKeyBindings(keys);
    ASSERT_TRUE(DecodeKeyBindings(stored.data(), stored.size(), decoded));
    EXPECT_EQ(decoded, keys);
}

TEST(KeyBindingRules, ChangesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        bool add;
        int input;
        const char* key;
        BindRefusal refusal;
    };
    const Case cases[] = {
        {"a free key", true, kBindShot, "A", BindRefusal::None},
        {"a key of another input", true, kBindShot, "Escape", BindRefusal::Taken},
        {"a keypad corner where the table shares it", true, kBindLeft, "Keypad_9", BindRefusal::Taken},
        {"the same key twice", true, kBindShot, "Z", BindRefusal::AlreadyBound},
        {"a hot key", true, kBindPause, "F1", BindRefusal::HotKey},
        {"F4", true, kBindShot, "F4", BindRefusal::HotKey},
        {"the only pause key", false, kBindPause, "Escape", BindRefusal::LastKey},
        {"a shot key among others", false, kBindShot, "X", BindRefusal::None},
        {"a key the input does not have", false, kBindUp, "Z", BindRefusal::Unknown},
        {"every up key may go", false, kBindUp, "Up", BindRefusal::None},
    };
    for (const Case& c : cases) {
        KeyBindings keys = DefaultKeyBindings();
        const KeyBindings before = keys;
        BindRefusal r = c.add ? AddKey(keys, c.input, Key(c.key)) : RemoveKey(keys, c.input, Key(c.key));
        EXPECT_EQ(r, c.refusal) << c.what;
        if (r == BindRefusal::None) EXPECT_NE(keys, before) << c.what;
        else {
            EXPECT_EQ(keys, before) << c.what;
            EXPECT_STRNE(BindRefusalText(r), "") << c.what;
        }
    }
    // A keypad corner removed from one of its inputs may come back to it, and only there.
    KeyBindings keys = DefaultKeyBindings();
    ASSERT_EQ(RemoveKey(keys, kBindUp, Key("Keypad_7")), BindRefusal::None);
    EXPECT_EQ(AddKey(keys, kBindRight, Key("Keypad_7")), BindRefusal::Taken);
    EXPECT_EQ(AddKey(keys, kBindUp, Key("Keypad_7")), BindRefusal::None);
    // A key freed by one input may go to another; the list has a limit.
    ASSERT_EQ(RemoveKey(keys, kBindShot, Key("Space")), BindRefusal::None);
    EXPECT_EQ(AddKey(keys, kBindPause, Key("Space")), BindRefusal::None);
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) AddKey(keys, kBindPause, Key(name));
    EXPECT_EQ(keys.count[kBindPause], kMaxKeysPerInput);
    EXPECT_EQ(AddKey(keys, kBindPause, Key("K")), BindRefusal::Full);
}

TEST(KeyBindingRules, OnlyListsTheDialogCouldMakeAreRead) {
    const std::vector<uint8_t> good = EncodeKeyBindings(DefaultKeyBindings());
    std::vector<std::vector<uint8_t>> bad = {
        {},                                             // empty
        std::vector<uint8_t>(good.begin(), good.end() - 1),  // cut
        [&] { auto v = good; v.push_back(0); return v; }(),  // trailing byte
        {0, 1, 0x01, 0, 0, 0, 0},                      // no shot key
        {1, 0x2C, 0, 0, 0, 0, 0},                      // no pause key
        {1, 0x2C, 1, 0x2C, 0, 0, 0, 0},                 // Z for shot and pause
        {2, 0x2C, 0x2C, 1, 0x01, 0, 0, 0, 0},           // Z twice
        {1, 0x00, 1, 0x01, 0, 0, 0, 0},                 // no such key
        {1, 0x3B, 1, 0x01, 0, 0, 0, 0},                 // F1
        {13, 0x2C, 1, 0x01, 0, 0, 0, 0},                // a count past the limit
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        KeyBindings keys = DefaultKeyBindings();
        keys.count[kBindShot] = 1;
        const KeyBindings before = keys;
        EXPECT_FALSE(DecodeKeyBindings(bad[i].data(), bad[i].size(), keys)) << "case " << i;
        EXPECT_EQ(keys, before) << "case " << i;
    }
}

// A rebound shot key fires in both modes and the old one no longer does; the directions follow
// their own lists.
TEST_F(InputTest, ReboundKeysActAndTheOldOnesDoNot) {
    for (bool keyboardOnly : {false, true}) {
        Settings.Keys = DefaultKeyBindings();
        KeyBindings& keys = Settings.Keys;
        ASSERT_EQ(AddKey(keys, kBindShot, Key("A")), BindRefusal::None);
        for (const char* old : {"Z", "X", "Return", "Space", "Left_Shift", "Right_Shift", "Left_Ctrl", "Right_Ctrl", "Keypad_5"})
            ASSERT_EQ(RemoveKey(keys, kBindShot, Key(old)), BindRefusal::None) << old;
        ASSERT_EQ(RemoveKey(keys, kBindLeft, Key("Left")), BindRefusal::None);
        ASSERT_EQ(AddKey(keys, kBindLeft, Key("J")), BindRefusal::None);
        Start(keyboardOnly);
        struct Case {
            const char* key;
            const char* held;
        };
        for (const Case& c : {Case{"A", "S"}, Case{"Z", ""}, Case{"Return", ""}, Case{"Keypad_5", ""}, Case{"J", "L"},
                              Case{"Left", ""}, Case{"Keypad_7", "UL"}, Case{"Escape", "P"}}) {
            HoldKeys({c.key});
            EXPECT_EQ(PollAndHeld(), c.held) << c.key << (keyboardOnly ? " keyboard only" : " polled");
        }
        ReleaseInput();
    }
}

// Enter pressed with Alt switches the screen: it is no decide press, not even after Alt is let go
// first, until Enter itself is let go.
TEST_F(InputTest, AltEnterIsNeverADecidePress) {
    for (bool keyboardOnly : {false, true}) {
        Start(keyboardOnly);
        for (const char* enter : {"Return", "Keypad_Enter"}) {
            if (!keyboardOnly && std::string(enter) == "Keypad_Enter") continue;  // not a shot key when polled
            HoldKeys({"Left_Alt", enter});
            EXPECT_EQ(PollAndHeld(), "") << enter;
            HoldKeys({enter});
            EXPECT_EQ(PollAndHeld(), "") << enter << " after Alt was let go";
            HoldKeys({});
            EXPECT_EQ(PollAndHeld(), "");
            HoldKeys({enter});
            EXPECT_EQ(PollAndHeld(), "S") << enter << " pressed anew";
            HoldKeys({"Right_Alt", "Z"});
            EXPECT_EQ(PollAndHeld(), "S") << "other shot keys with Alt";
        }
        ReleaseInput();
    }
}

// A pad's named buttons act by their own roles: a button with none does nothing, whatever its
// name; plain joysticks keep their numbered roles beside it.
TEST_F(InputTest, PadButtonsActByTheRolesOfTheirNames) {
    Settings.PadButtonsStored = 1;
    const uint8_t roles[kPadRoleButtons] = {0, 0, 3, 1, 0, 1, 0, 0, 0, 0, 3, 0};
    std::copy(std::begin(roles), std::end(roles), Settings.PadButtons);
    SDL_Joystick* pad = AttachPad();
    SDL_Joystick* stick = AttachStick();
    Start(false);
    struct Case {
        SDL_GameControllerButton button;
        const char* held;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, ""}, Case{SDL_CONTROLLER_BUTTON_B, ""},
                          Case{SDL_CONTROLLER_BUTTON_X, "P"}, Case{SDL_CONTROLLER_BUTTON_Y, "S"},
                          Case{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "S"}, Case{SDL_CONTROLLER_BUTTON_START, ""},
                          Case{SDL_CONTROLLER_BUTTON_BACK, ""}, Case{SDL_CONTROLLER_BUTTON_DPAD_UP, "U"}}) {
        PressPad(pad, c.button);
        EXPECT_EQ(PollAndHeld(), c.held) << SDL_GameControllerGetStringForButton(c.button);
        PressPad(pad, c.button, false);
    }
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_EQ(PollAndHeld(), "P") << "left trigger";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    // The plain joystick: the built-in numbered roles, 1 and 2 shoot, 3 pauses.
    for (int button = 1; button <= 4; ++button) {
        PressButton(stick, button);
        EXPECT_EQ(PollAndHeld(), button <= 2 ? "S" : button == 3 ? "P" : "") << "joystick button " << button;
        PressButton(stick, button, false);
    }
}

TEST(PadRoles, UntilStoredTheyAreWhatTheNumberedRolesGave) {
    struct Case {
        uint8_t buttons[16];
        uint8_t roles[kPadRoleButtons];
    };
    const Case cases[] = {
        {{1, 1, 3}, {1, 1, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        // Role 2 never acted; south always shot and Start always paused.
        {{0, 2, 0, 1, 3, 0, 0, 0, 0, 0, 0, 3, 1}, {1, 0, 0, 1, 3, 0, 0, 3, 0, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        uint8_t roles[kPadRoleButtons];
        PadRolesFromButtons(c.buttons, roles);
        EXPECT_TRUE(std::equal(std::begin(roles), std::end(roles), std::begin(c.roles)));
        EXPECT_TRUE(ValidPadRoles(roles, kPadRoleButtons));
    }
    const uint8_t role2[kPadRoleButtons] = {2};
    EXPECT_FALSE(ValidPadRoles(role2, kPadRoleButtons));
    EXPECT_FALSE(ValidPadRoles(role2, kPadRoleButtons - 1));
}

}  // namespace
