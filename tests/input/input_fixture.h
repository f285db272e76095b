#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "services/settings.h"
#include "input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/keyboard.h"
#include "platform/video/window.h"

// A hidden window under the dummy video driver, the joystick subsystem up, a scripted keyboard
// with nothing held, and the settings back to their defaults around every test.
class InputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        window = platform::Window::Create("input test", 640, 480, true, true);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        window.reset();
        SDL_Quit();
    }

    void SetUp() override {
        savedSettings = Settings;
        Settings = SettingsRecord{};
        HoldKeys({});
    }
    void TearDown() override {
        ReleaseInput();
        for (SDL_Joystick* stick : sticks) SDL_JoystickClose(stick);
        sticks.clear();
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        platform::ClearScriptedKeyboard();
        platform::FailKeyboardOpenForTesting(false);
        platform::FailJoystickSystemStartForTesting(false);
        Settings = savedSettings;
    }

    void Start(bool keyboardOnly) {
        Settings.NoDirectInput = keyboardOnly ? 1 : 0;
        InitInput(*window);
    }

    // Holds exactly these keys (SDL key names, '_' for blanks) from now on.
    static void HoldKeys(std::initializer_list<const char*> names, bool numLock = true) {
        std::vector<int> codes;
        for (const char* name : names) {
            int code = platform::ScancodeFromKeyName(name);
            EXPECT_GE(code, 0) << name;
            codes.push_back(code);
        }
        platform::SetScriptedKeyboard(codes, numLock);
    }

    // The six logical inputs held now, as letters: Shot, Pause, Up, Down, Left, Right.
    static std::string Held() {
        std::string held;
        if (InputQuery(INPUT_SHOT)) held += 'S';
        if (InputQuery(INPUT_PAUSE)) held += 'P';
        if (InputQuery(INPUT_UP)) held += 'U';
        if (InputQuery(INPUT_DOWN)) held += 'D';
        if (InputQuery(INPUT_LEFT)) held += 'L';
        if (InputQuery(INPUT_RIGHT)) held += 'R';
        return held;
    }
    static std::string PollAndHeld() {
        EXPECT_FALSE(InputQuery(INPUT_POLL));
        return Held();
    }

    // A virtual joystick, kept open here so that the test can move it.
    SDL_Joystick* AttachStick(int axes = 2, int buttons = 16) {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* stick = SDL_JoystickOpen(index);
        EXPECT_NE(stick, nullptr) << SDL_GetError();
        sticks.push_back(stick);
        return stick;
    }
    // A virtual pad that SDL knows the layout of; buttons and axes by SDL's game controller
    // numbers (SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_LEFTX, ...).
    SDL_Joystick* AttachPad(const char* name = "Test Pad") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        EXPECT_TRUE(SDL_IsGameController(index));
        SDL_Joystick* pad = SDL_JoystickOpen(index);
        EXPECT_NE(pad, nullptr) << SDL_GetError();
        sticks.push_back(pad);
        return pad;
    }
    static void PressPad(SDL_Joystick* pad, SDL_GameControllerButton button, bool down = true) {
        SDL_JoystickSetVirtualButton(pad, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // Pulls out a device attached by the test.
    void Unplug(SDL_Joystick* device) {
        SDL_JoystickID id = SDL_JoystickInstanceID(device);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(device);
        std::erase(sticks, device);
    }

    static void MoveStick(SDL_Joystick* stick, int16_t x, int16_t y) {
        SDL_JoystickSetVirtualAxis(stick, 0, x);
        SDL_JoystickSetVirtualAxis(stick, 1, y);
    }
    static void PressButton(SDL_Joystick* stick, int buttonNumber, bool down = true) {
        SDL_JoystickSetVirtualButton(stick, buttonNumber - 1, down ? SDL_PRESSED : SDL_RELEASED);
    }

    static inline std::unique_ptr<platform::Window> window;
    SettingsRecord savedSettings;
    std::vector<SDL_Joystick*> sticks;
};
