/*
 * Covers the launcher in two ways: LauncherTitle's text for a file version and a special build,
 * and, driven by DialogUser scripts through RunLauncher, the title shown at run time, which inputs
 * start or quit, opening the settings dialog over the launcher, and the tooltips on its buttons.
 * Each run installs a fresh DialogUser before RunLauncher, and the user's destructor clears the
 * driver again.
 */
#include <SDL.h>

#include <functional>

#include "app/launcher.h"
#include "dialog_fixture.h"
#include "dialog_user.h"
#include "version.h"

using namespace dialog_test;
using platform::Dialog;

namespace {

// The four numbers become major.minor patch then the last number padded to two digits, so "1, 2,
// 3, 4" becomes 1.23.04 and "0, 9, 0, 100" becomes 0.90.100. Spaces are optional and special
// builds match without regard to case. An unknown special build is appended as given, and a null
// one adds nothing. Fewer than four numbers, words instead of numbers, or a null version all give
// an empty title.
TEST(LauncherTitle, FollowsFileVersionAndSpecialBuild) {
    struct Case {
        const char* fileVersion;
        const char* specialBuild;
        const char* title;
    } cases[] = {
        {"1, 1, 0, 45", "trial", "KESTOVAR ver.1.10.45 体験版"},
        {"1,1,0,45", "TRIAL", "KESTOVAR ver.1.10.45 体験版"},
        {"1, 2, 3, 4", "alpha", "KESTOVAR ver.1.23.04α 体験版"},
        {"1, 2, 3, 4", "Beta", "KESTOVAR ver.1.23.04β 体験版"},
        {"0, 9, 0, 100", "developing version", "KESTOVAR ver.0.90.100未完成ごめんなさい版 体験版"},
        {"2, 0, 1, 7", "limited trial edition", "KESTOVAR ver.2.01.07 先行体験版"},
        {"2, 0, 1, 7", "trialbeta", "KESTOVAR ver.2.01.07 試供版 体験版"},
        {"2, 0, 1, 7", "nightly", "KESTOVAR ver.2.01.07nightly 体験版"},
        {"2, 0, 1, 7", nullptr, "KESTOVAR ver.2.01.07 体験版"},
        // Unreadable versions leave the title as it is.
        {"1, 1, 0", "trial", ""},
        {"one, two", "trial", ""},
        {nullptr, "trial", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LauncherTitle(c.fileVersion, c.specialBuild), c.title) << (c.fileVersion ? c.fileVersion : "null");
}

// Two levels make the version macros expand before they are stringized, so their numbers become
// text rather than their names.
#define STR2(x) #x
#define STR(x) STR2(x)

class Launcher : public DialogTest {};

TEST_F(Launcher, ShowsTheProgramVersionInItsTitle) {
    DialogUser user;
    std::string title;
    user.Do([&](Dialog& d) { title = d.title(); }).Key(SDLK_ESCAPE);
    user.Install();
    RunLauncher();
    // Built in the same "M, m, p, t" shape as the file versions in the table above.
    const char* fileVersion = STR(KESTOVAR_VERSION_MAJOR) ", " STR(KESTOVAR_VERSION_MINOR) ", " STR(
        KESTOVAR_VERSION_PATCH) ", " STR(KESTOVAR_VERSION_TWEAK);
    EXPECT_EQ(title, LauncherTitle(fileVersion, KESTOVAR_SPECIAL_BUILD));
    EXPECT_EQ(title.rfind("KESTOVAR ver.", 0), 0u);
    // The packages carry the very version the launcher shows.
    EXPECT_EQ(title.rfind("KESTOVAR ver." KESTOVAR_PACKAGE_VERSION " ", 0), 0u) << title;
}

// Start, Enter and Alt+S return 1. The quit button, Alt+X, Escape and the close box return 2.
TEST_F(Launcher, OnlyStartReturnsOne) {
    struct Case {
        const char* what;
        std::function<void(Dialog&)> act;
        int result;
    } cases[] = {
        {"start button", [](Dialog& d) { d.Click(1); }, 1},
        {"Enter", [](Dialog& d) { d.PressKey(SDLK_RETURN); }, 1},
        {"Alt+S", [](Dialog& d) { d.PressKey(SDLK_s, KMOD_LALT); }, 1},
        {"quit button", [](Dialog& d) { d.Click(2); }, 2},
        {"Alt+X", [](Dialog& d) { d.PressKey(SDLK_x, KMOD_LALT); }, 2},
        {"Esc", [](Dialog& d) { d.PressKey(SDLK_ESCAPE); }, 2},
        {"close box", [](Dialog& d) { d.CloseBox(); }, 2},
    };
    for (const Case& c : cases) {
        // A fresh user on each pass: its destructor at the end of the pass clears the driver
        // before the next one is installed.
        DialogUser user;
        user.Do(c.act);
        user.Install();
        EXPECT_EQ(RunLauncher(), c.result) << c.what;
        EXPECT_TRUE(user.finished()) << c.what;
    }
}

TEST_F(Launcher, SettingsOpenOverTheLauncherWhichStaysOpen) {
    DialogUser user;
    const platform::Window* launcherWindow = nullptr;
    const platform::Window* settingsWindow = nullptr;
    // Alt+O opens the settings dialog. Its window is recorded to show that it is a separate window
    // from the launcher's.
    user.Do([&](Dialog& d) { launcherWindow = d.window(); }).Key(SDLK_o, KMOD_LALT);
    user.In("設定 - KESTOVAR").Do([&](Dialog& d) { settingsWindow = d.window(); }).Click(1024).Click(1);
    // Back in the launcher: the settings hold in memory for the run to come.
    user.In("").Do([](Dialog& d) {
        EXPECT_EQ(d.title().rfind("KESTOVAR ver.", 0), 0u);
        EXPECT_EQ(Settings.NoSE, 1);
    });
    user.Click(1);
    user.Install();
    EXPECT_EQ(RunLauncher(), 1);
    EXPECT_TRUE(user.finished());
    // Exactly one message box was recorded, and it was owned by the settings window, not by the
    // launcher.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, settingsWindow);
    EXPECT_NE(settingsWindow, launcherWindow);
    EXPECT_EQ(StoredInteger("NoSE"), 1u);
}

TEST_F(Launcher, EveryButtonHasItsTooltip) {
    DialogUser user;
    std::vector<std::string> tips;
    // Hover waits for each tooltip to show before the Do step reads its text.
    for (int id : {1, 1001, 2}) user.Hover(id).Do([&](Dialog& d) { tips.push_back(d.tooltipText()); });
    user.Key(SDLK_ESCAPE);
    user.Install();
    RunLauncher();
    EXPECT_EQ(tips, (std::vector<std::string>{
                        "ゲームを開始します",
                        "ジョイスティック/ゲームパッドの割り当てや、ゲームが動かない場合の各種調整を行います",
                        "ゲームを開始せずに終了します"}));
}

}  // namespace
