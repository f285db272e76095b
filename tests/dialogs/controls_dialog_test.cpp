// The controls page by keyboard alone and by pad alone: keys added by pressing them, removed,
// refused with a reason, pad roles and volumes chosen, and what is stored where.
#include <SDL.h>

#include <algorithm>

#include "app/controls_dialog.h"
#include "app/launcher.h"
#include "dialog_fixture.h"
#include "dialog_user.h"
#include "platform/input/keyboard.h"
#include "services/frame.h"
#include "services/settings.h"
#include "services/settings_io.h"

using namespace dialog_test;
using platform::Dialog;

namespace {

constexpr const char* kSettingsTitle = "設定 - KESTOVAR";
constexpr const char* kControlsTitle = "操作と音量 - KESTOVAR";
constexpr int kIdInput = 1101, kIdKey = 1102, kIdStatus = 1107, kIdAutofire = 1108, kIdMusic = 1109;
constexpr int kIdFirstPadRole = 1120;
constexpr int kPadSouth = 0, kPadNorth = 3;

uint8_t KeyNumber(SDL_Scancode scancode) { return static_cast<uint8_t>(platform::KeyNumberOfScancode(scancode)); }

class ControlsPage : public DialogTest {};

// From the settings dialog with the keyboard alone: Alt+K opens the page, Alt+A waits for a key,
// A is pressed; the shot keys' list is walked to Z, which Alt+D removes; Esc asked for shot is
// refused and said why; Enter leaves the page and Enter again stores everything.
TEST_F(ControlsPage, ShotIsReboundByKeyboardAloneAndStoredWithTheSettings) {
    DialogUser user;
    user.In(kSettingsTitle).Key(SDLK_k, KMOD_LALT);
    user.In(kControlsTitle).Do([](Dialog& d) {
        EXPECT_EQ(d.focusedControl(), kIdInput);
        EXPECT_EQ(d.ComboSelection(kIdInput), 0);
        EXPECT_EQ(d.ItemText(1103), "Z, X, Enter, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl, Keypad 5");
        EXPECT_FALSE(d.IsItemEnabled(platform::kIdOk));
    });
    user.Key(SDLK_a, KMOD_LALT).Do([](Dialog& d) { EXPECT_TRUE(d.capturing()); }).Key(SDLK_a);
    user.Do([](Dialog& d) {
        EXPECT_FALSE(d.capturing());
        EXPECT_EQ(d.ItemText(kIdStatus), "Aを「ショット/決定」に割り当てました。");
    });
    // A key of another input is refused, with the reason and the input that has it.
    user.Key(SDLK_a, KMOD_LALT).Key(SDLK_ESCAPE).Do([](Dialog& d) {
        EXPECT_EQ(d.ItemText(kIdStatus), "このキーは他の入力に割り当てられています。先にそちらから削除して下さい。 (ポーズ/キャンセル)");
        EXPECT_FALSE(d.ended()) << "Esc was the key asked for, not a cancel";
    });
    user.Key(SDLK_y, KMOD_LALT).Key(SDLK_HOME).Do([](Dialog& d) {
        EXPECT_EQ(d.focusedControl(), kIdKey);
        EXPECT_EQ(d.ComboEntry(kIdKey, d.ComboSelection(kIdKey)), "Z");
    });
    // Enter on a push button presses it: back to the inputs' list first, where Enter means OK.
    user.Key(SDLK_d, KMOD_LALT).Key(SDLK_n, KMOD_LALT).Key(SDLK_RETURN);
    // Back on the page's button; Tab goes on to OK.
    user.In(kSettingsTitle).Key(SDLK_TAB).Do([](Dialog& d) {
        EXPECT_TRUE(d.IsItemEnabled(platform::kIdOk));
        EXPECT_EQ(d.focusedControl(), platform::kIdOk);
    });
    user.Key(SDLK_RETURN);
    user.Install();
    RunSettingsDialog(nullptr);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(Settings.Keys.Has(kBindShot, KeyNumber(SDL_SCANCODE_A)));
    EXPECT_FALSE(Settings.Keys.Has(kBindShot, KeyNumber(SDL_SCANCODE_Z)));
    EXPECT_TRUE(Settings.Keys.Has(kBindPause, KeyNumber(SDL_SCANCODE_ESCAPE)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "設定を保存しました。");
    // The next start reads what was stored.
    const KeyBindings chosen = Settings.Keys;
    Settings = SettingsRecord{};
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    EXPECT_EQ(Settings.Keys, chosen);
}

// Leaving the settings dialog with Cancel forgets what the page chose.
TEST_F(ControlsPage, CancellingTheSettingsForgetsThePage) {
    DialogUser user;
    user.In(kSettingsTitle).Key(SDLK_k, KMOD_LALT);
    user.In(kControlsTitle).Click(kIdAutofire).Key(SDLK_RETURN);
    user.In(kSettingsTitle).Key(SDLK_ESCAPE);
    user.Install();
    RunSettingsDialog(nullptr);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Settings.Autofire, 0);
    EXPECT_FALSE(Stored("Autofire"));
    EXPECT_FALSE(Stored("KeyBindings"));
}

// The last pause key cannot go; the music slider moves with the arrows; autofire switches.
TEST_F(ControlsPage, RefusesToRemoveTheLastPauseKeyAndSetsTheVolumeByKeys) {
    ControlsChoice choice = CurrentControls();
    DialogUser user;
    user.In(kControlsTitle).Key(SDLK_DOWN).Do([](Dialog& d) { EXPECT_EQ(d.ComboSelection(kIdInput), 1); });
    user.Key(SDLK_d, KMOD_LALT).Do([](Dialog& d) {
        EXPECT_EQ(d.ItemText(kIdStatus), "ショット/決定とポーズ/キャンセルには、少なくとも一つのキーが必要です。");
        EXPECT_EQ(d.ComboCount(kIdKey), 1);
    });
    user.Key(SDLK_m, KMOD_LALT).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), kIdMusic); });
    for (int i = 0; i < 10; ++i) user.Key(SDLK_LEFT);
    user.Do([](Dialog& d) {
        EXPECT_EQ(d.SliderValue(kIdMusic), 50);
        EXPECT_EQ(d.ItemText(1110), "50%");
    });
    user.Key(SDLK_e, KMOD_LALT).Key(SDLK_HOME).Key(SDLK_t, KMOD_LALT).Key(SDLK_RETURN);
    user.Install();
    EXPECT_TRUE(RunControlsDialog(nullptr, choice));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(choice.musicVolume, 50);
    EXPECT_EQ(choice.effectsVolume, 0);
    EXPECT_EQ(choice.autofire, 1);
    EXPECT_EQ(choice.keys, DefaultKeyBindings());
}

class PadControlsPage : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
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
    DialogUser& Tap(DialogUser& user, SDL_GameControllerButton button) {
        SDL_Joystick* p = pad;
        return user.Do([p, button](Dialog&) { SDL_JoystickSetVirtualButton(p, button, SDL_PRESSED); })
            .Anywhere([p, button](Dialog&) { SDL_JoystickSetVirtualButton(p, button, SDL_RELEASED); });
    }
    SDL_Joystick* pad = nullptr;
};

// From the launcher with the pad alone: the controls button, south given no role, north given
// shot, OK by Start; stored at once, and the game started.
TEST_F(PadControlsPage, NorthGetsShotAndSouthNoneByPadAloneFromTheLauncher) {
    DialogUser user;
    for (int i = 0; i < 3; ++i) Tap(user.In(""), SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    user.Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), 1002); });
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    user.In(kControlsTitle);
    for (int i = 0; i < 5; ++i) Tap(user, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    user.Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), kIdFirstPadRole + kPadSouth); });
    Tap(user, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    for (int i = 0; i < 3; ++i) Tap(user, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(user, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER).Do([](Dialog& d) {
        EXPECT_EQ(d.ComboSelection(kIdFirstPadRole + kPadSouth), 0);
        EXPECT_EQ(d.ComboSelection(kIdFirstPadRole + kPadNorth), 1);
    });
    Tap(user, SDL_CONTROLLER_BUTTON_START);
    for (int i = 0; i < 3; ++i) Tap(user.In(""), SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    user.Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), platform::kIdOk); });
    Tap(user, SDL_CONTROLLER_BUTTON_A);
    user.Install();
    EXPECT_EQ(RunLauncher(), 1);
    EXPECT_EQ(Settings.PadButtonsStored, 1);
    EXPECT_EQ(Settings.PadButtons[kPadSouth], kRoleNone);
    EXPECT_EQ(Settings.PadButtons[kPadNorth], kRoleShot);
    EXPECT_EQ(Settings.PadButtons[7], kRolePause) << "Start keeps its role";
    auto stored = Stored("PadButtons");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, std::vector<uint8_t>(Settings.PadButtons, Settings.PadButtons + kPadRoleButtons));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "設定を保存しました。");
}

// Waiting for a key, the pad's east button gives up; nothing changes.
TEST_F(PadControlsPage, TheEastButtonGivesUpWaitingForAKey) {
    ControlsChoice choice = CurrentControls();
    DialogUser user;
    user.In(kControlsTitle).Key(SDLK_a, KMOD_LALT).Do([](Dialog& d) { EXPECT_TRUE(d.capturing()); });
    Tap(user, SDL_CONTROLLER_BUTTON_B).Do([](Dialog& d) {
        EXPECT_FALSE(d.capturing());
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.ItemText(kIdStatus), "キーの追加を中止しました。");
    });
    Tap(user, SDL_CONTROLLER_BUTTON_B);
    user.Install();
    EXPECT_FALSE(RunControlsDialog(nullptr, choice));
    EXPECT_EQ(choice, CurrentControls());
}

}  // namespace
