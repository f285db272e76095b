// The launcher and the settings dialog with a pad alone: a virtual pad SDL knows the layout of,
// its buttons pressed and released one frame after the other.
#include <SDL.h>

#include "services/frame.h"
#include "services/settings.h"
#include "services/ranking_table.h"
#include "app/launcher.h"
#include "dialog_fixture.h"
#include "platform/dialogs/dialog_message_box.h"
#include "dialog_user.h"

using namespace dialog_test;
using platform::Dialog;

namespace {

constexpr const char* kSettingsTitle = "設定 - KESTOVAR";
constexpr int kIdSettings = 1001;
constexpr int kIdWindowed = 1003;
constexpr int kIdButton1 = 1006;

class PadDialogs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The pad outlives the dialogs' own use of the joystick side.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Handheld";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(index);
        ASSERT_NE(pad, nullptr);
    }
    void TearDown() override {
        if (pad) {
            SDL_JoystickID id = SDL_JoystickInstanceID(pad);
            SDL_JoystickClose(pad);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        DialogTest::TearDown();
    }
    // One press of a pad button: down in one frame, up in the next, whichever dialog the press
    // brought to the front. A press that ends the last dialog leaves its release undone.
    DialogUser& Tap(DialogUser& user, SDL_GameControllerButton button) {
        SDL_Joystick* p = pad;
        return user.Do([p, button](Dialog&) { SDL_JoystickSetVirtualButton(p, button, SDL_PRESSED); })
            .Anywhere([p, button](Dialog&) { SDL_JoystickSetVirtualButton(p, button, SDL_RELEASED); });
    }
    SDL_Joystick* pad = nullptr;
};

TEST_F(PadDialogs, TheLauncherStartsWithTheSouthButton) {
    DialogUser user;
    user.In("").Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), platform::kIdOk); });
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    user.Install();
    EXPECT_EQ(RunLauncher(), 1);
}

TEST_F(PadDialogs, TheEastButtonCancelsTheLauncher) {
    DialogUser user;
    Tap(user.In(""), SDL_CONTROLLER_BUTTON_B);
    user.Install();
    EXPECT_EQ(RunLauncher(), 2);
}

// Into the settings, button 1 switched to pausing with a shoulder, the window mode switched on,
// OK pressed (its box answered), back in the launcher and started: all with the pad.
TEST_F(PadDialogs, ASettingIsChangedStoredAndTheGameStartedWithThePadAlone) {
    DialogUser user;
    Tap(user.In(""), SDL_CONTROLLER_BUTTON_DPAD_RIGHT).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), kIdSettings); });
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    user.In(kSettingsTitle).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), kIdButton1); });
    Tap(user, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER).Do([](Dialog& d) { EXPECT_EQ(d.ComboSelection(kIdButton1), 2); });
    // Down through the other fifteen lists to the first check box.
    for (int i = 0; i < 16; ++i) Tap(user, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    user.Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), kIdWindowed); });
    Tap(user, SDL_CONTROLLER_BUTTON_LEFTSHOULDER).Do([](Dialog& d) { EXPECT_FALSE(d.IsItemChecked(kIdWindowed)); });
    Tap(user, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER).Do([](Dialog& d) { EXPECT_TRUE(d.IsItemChecked(kIdWindowed)); });
    // Up from the first list wraps to Cancel (the ranking reset is disabled), then OK.
    for (int i = 0; i < 16 + 2; ++i) Tap(user, SDL_CONTROLLER_BUTTON_DPAD_UP);
    user.Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), platform::kIdOk); });
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    user.In("").Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), kIdSettings); });
    Tap(user, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    user.Install();
    EXPECT_EQ(RunLauncher(), 1);
    EXPECT_EQ(Settings.Buttons[0], 3);
    EXPECT_EQ(Settings.bWindowed, 1);
    EXPECT_EQ(StoredInteger("bWindowed"), 1u);
    auto buttons = Stored("Buttons");
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->data.at(0), 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "設定を保存しました。");
}

// A drop-down list opened with the south button: the d-pad walks it, south closes it.
TEST_F(PadDialogs, AListOpensWalksAndClosesWithThePad) {
    DialogUser user;
    Tap(user.In(""), SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    Tap(user.In(kSettingsTitle), SDL_CONTROLLER_BUTTON_A).WaitUntil([](Dialog& d) { return d.listOpen(); });
    Tap(user, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(user, SDL_CONTROLLER_BUTTON_A).WaitUntil([](Dialog& d) { return !d.listOpen(); });
    user.Do([](Dialog& d) {
        EXPECT_EQ(d.ComboSelection(kIdButton1), 2);
        EXPECT_TRUE(d.IsItemEnabled(platform::kIdOk));
    });
    Tap(user, SDL_CONTROLLER_BUTTON_B);
    Tap(user.In(""), SDL_CONTROLLER_BUTTON_B);
    user.Install();
    EXPECT_EQ(RunLauncher(), 2);
    EXPECT_FALSE(Stored("Buttons"));
}

// Message boxes are dialogs too: the east button answers the reset question No.
TEST_F(PadDialogs, TheEastButtonAnswersTheRankingQuestionNo) {
    rankingTable[0][0][0].total = 777;
    platform::SetMessageBoxObserver(nullptr);
    DialogUser user;
    user.In(kSettingsTitle);
    // Up from the first list to the last tab stop: the ranking reset.
    Tap(user, SDL_CONTROLLER_BUTTON_DPAD_UP).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), 1000); });
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    user.In(kWindowTitle).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), platform::kIdNo); });
    Tap(user, SDL_CONTROLLER_BUTTON_B);
    Tap(user.In(kSettingsTitle), SDL_CONTROLLER_BUTTON_B);
    user.Install();
    RunSettingsDialog(nullptr);
    EXPECT_EQ(rankingTable[0][0][0].total, 777u);
    EXPECT_FALSE(Stored("scoredata"));
}

}  // namespace
