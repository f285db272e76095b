// The dialogs inside the program's start-up.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "services/debug_log.h"
#include "services/rega.h"
#include "services/settings.h"
#include "dialog_user.h"
#include "platform/system/registry_store.h"
#include "support/headless_run.h"

using dialog_test::DialogUser;
using platform::Dialog;
using test_support::HeadlessRun;

namespace {

constexpr const char* kSettingsTitle = "設定 - KESTOVAR";

// Settings is put back to a default record around each test, and TearDown also zeroes debugLevel,
// which a run can change.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override { Settings = SettingsRecord{}; }
    void TearDown() override {
        Settings = SettingsRecord{};
        debugLevel = 0;
    }
    // Reads a value from the run's own store under its folder; this is empty when the key cannot
    // be opened or the value is absent.
    std::optional<platform::RegistryValue> Stored(HeadlessRun& run, const char* name) {
        auto key = platform::RegistryStore::OpenKey(run.folder / "registry.sqlite3", kRegistryKeyPath);
        return key ? key->Query(name) : std::nullopt;
    }
};

// Four ways out of the launcher: the control with id 2, Esc, the close box and Alt+X. Each must
// exit with 1 before any game frame runs.
TEST_F(StartUp, QuittingTheLauncherAnyWayButStartEndsWithCodeOne) {
    std::function<void(Dialog&)> ways[] = {
        [](Dialog& d) { d.Click(2); },
        [](Dialog& d) { d.PressKey(SDLK_ESCAPE); },
        [](Dialog& d) { d.CloseBox(); },
        [](Dialog& d) { d.PressKey(SDLK_x, KMOD_LALT); },
    };
    for (auto& way : ways) {
        DialogUser user;
        user.Do(way);
        user.Install();
        HeadlessRun run;
        run.commandLine = "/d";
        bool frameRan = false;
        run.beforeFrame = [&](uint64_t) { frameRan = true; };
        EXPECT_EQ(run.Run(), 1);
        EXPECT_FALSE(frameRan);
        std::string log = run.Log();
        size_t read = log.find("設定とスコアデータの読み出し");
        size_t shown = log.find("起動ダイアログを表示します");
        size_t quit = log.find("ゲームを起動せずに終了します");
        // Because npos is the largest size_t, read < shown < quit with quit found requires all
        // three messages in order; a missing "shown" is npos and fails shown < quit.
        EXPECT_TRUE(read < shown && shown < quit && quit != std::string::npos) << log;
        // The title was logged as it was set.
        EXPECT_NE(log.find("KESTOVAR ver."), std::string::npos);
    }
}

TEST_F(StartUp, SettingsSavedFromTheLauncherApplyToTheRunThatFollows) {
    DialogUser user;
    // Alt+O opens the settings, where boxes 1003 and 1025 are switched on and control 1 is
    // clicked; control 1 is then clicked again in the launcher.
    user.Key(SDLK_o, KMOD_LALT).In(kSettingsTitle).Click(1003).Click(1025).Click(1);
    user.In("").Click(1);
    user.Install();
    HeadlessRun run;
    run.frames = 3;
    uint8_t windowed = 0, halfRate = 0;
    run.beforeFrame = [&](uint64_t frame) {
        // The flags are read before the first game frame, so they must already have been applied
        // from the settings.
        if (frame == 0) windowed = Settings.bWindowed, halfRate = Settings.fps30;
    };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(windowed, 1);
    EXPECT_EQ(halfRate, 1);
    auto stored = Stored(run, "bWindowed");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data[0], 1);
}

TEST_F(StartUp, SettingsSwitchRunsTheSettingsDialogAlone) {
    for (const char* line : {"/S", "/s"}) {
        // The fixture's SetUp runs only once, so each command line starts from a default record
        // here.
        Settings = SettingsRecord{};
        DialogUser user;
        std::set<std::string> titles;
        // Every dialog's title is collected; only the settings dialog may appear, with no launcher
        // before or after it.
        user.Do([&](Dialog& d) { titles.insert(d.title()); }).Click(1007).Click(1);
        user.Install();
        HeadlessRun run;
        run.commandLine = line;
        bool frameRan = false;
        run.beforeFrame = [&](uint64_t) { frameRan = true; };
        EXPECT_EQ(run.Run(), 0);
        EXPECT_FALSE(frameRan);
        EXPECT_EQ(titles, std::set<std::string>{kSettingsTitle});
        auto stored = Stored(run, "NoBGM");
        ASSERT_TRUE(stored) << line;
        EXPECT_EQ(stored->data[0], 1);
    }
}

TEST_F(StartUp, NoOpeningDialogSkipsTheLauncher) {
    HeadlessRun run;
    {
        auto key = platform::RegistryStore::OpenKey(run.folder / "registry.sqlite3", kRegistryKeyPath);
        ASSERT_TRUE(key);
        const uint8_t one[4] = {1, 0, 0, 0};
        // A DWORD of 1 under noOpeningDialog is written before the run starts.
        ASSERT_TRUE(key->Set("noOpeningDialog", platform::kRegDword, one));
        // The key is closed so that the run opens the store itself.
        key->Close();
    }
    bool dialogShown = false;
    // Records any dialog that is shown and ends it with 2.
    platform::SetDialogDriver([&](Dialog& d) {
        dialogShown = true;
        d.End(2);
    });
    run.commandLine = "/d";
    run.frames = 2;
    EXPECT_EQ(run.Run(), 0);
    // Cleared, so that later tests do not inherit the driver.
    platform::SetDialogDriver(nullptr);
    EXPECT_FALSE(dialogShown);
    std::string log = run.Log();
    EXPECT_NE(log.find("起動ダイアログをスキップします"), std::string::npos);
    // The system report has the screen and keyboard though no dialog started the video system.
    EXPECT_NE(log.find(" / Screen: "), std::string::npos) << log;
    EXPECT_NE(log.find(" / Keyboard: "), std::string::npos);
}

}  // namespace
