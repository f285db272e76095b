/*
 * Tests the settings dialog run on its own through RunSettingsDialog, driven by a scripted
 * DialogUser. Each test queues steps on the user (wait for a title, click, choose a list entry,
 * press a key, inspect the dialog), and Run installs the script and runs the dialog until it ends.
 * The results are then checked in three places: the Settings globals, the values written to the
 * store (Stored, StoredInteger), and the message boxes recorded in `boxes`. Start records the
 * dialog's window so that each box's owner can be compared with it. Tests that loop call SetUp and
 * TearDown for every pass, so each pass starts from fresh fixture state.
 */
#include <SDL.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "services/frame.h"
#include "app/launcher.h"
#include "dialog_fixture.h"
#include "dialog_user.h"
#include "game/replay.h"

using namespace dialog_test;
using platform::Dialog;

namespace {

constexpr const char* kTitle = "設定 - KESTOVAR";
constexpr int kIdReset = 1000;

// Button 0's list is 1006, and every other button's list is 1007 + button, so button 1 is 1008 and
// button 15 is 1022; 1007 is skipped because it is the NoBGM check box.
int ComboId(int button) { return button == 0 ? 1006 : 1007 + button; }

// One check box: its control id, the value name it is stored under, and the Settings byte it
// drives.
struct SwitchCase {
    int id;
    const char* valueName;
    uint8_t* flag;  // null: the debug log level
};
// Nine boxes; the debug-log entry has no Settings field and is read through debugLevel instead.
const SwitchCase kSwitchCases[] = {
    {1003, "bWindowed", &Settings.bWindowed}, {1024, "NoSE", &Settings.NoSE},
    {1007, "NoBGM", &Settings.NoBGM},         {1005, "NoDirectInput", &Settings.NoDirectInput},
    {1025, "30fps", &Settings.fps30},         {1027, "CpuIdle", &Settings.CpuIdle},
    {1023, "enable_debug_write", nullptr},
    {1028, "NoVsync", &Settings.NoVsync},     {1029, "ScalingMode", &Settings.ScalingMode},
};

// The value the dialog left behind for one box, read from the same place whether the box has a
// Settings byte or not.
uint8_t Value(const SwitchCase& c) { return c.flag ? *c.flag : debugLevel; }

class SettingsDialog : public DialogTest {
protected:
    // Runs the dialog on its own, as "/S" does, and notes its window.
    void Run(DialogUser& user) {
        // The script must be installed before the dialog starts; a budget of 5000 frames is given
        // to the run.
        user.Install();
        user.frameBudget = 5000;
        RunSettingsDialog(nullptr);
        // Every queued step must have been carried out by the time the dialog returns.
        EXPECT_TRUE(user.finished());
    }
    // All later steps run inside the settings dialog; the first one notes its window.
    DialogUser& Start(DialogUser& user) {
        return user.In(kTitle).Do([this](Dialog& d) { dialogWindow = d.window(); });
    }
    // Stays null until Start's step has run.
    const platform::Window* dialogWindow = nullptr;
};

TEST_F(SettingsDialog, EachCheckBoxSwitchesItsSettingAndOkStoresAllSeven) {
    for (const SwitchCase& on : kSwitchCases) {
        SCOPED_TRACE(on.valueName);
        // Each pass needs fresh settings, store and recorded boxes.
        SetUp();
        DialogUser user;
        Start(user).Click(on.id).Click(platform::kIdOk);
        Run(user);
        for (const SwitchCase& c : kSwitchCases) {
            // Only the clicked box reads 1, both in memory and in the store; each of the other
            // eight is stored as 0, not left out.
            EXPECT_EQ(Value(c), c.id == on.id ? 1 : 0) << c.valueName;
            EXPECT_EQ(StoredInteger(c.valueName), c.id == on.id ? 1u : 0u) << c.valueName;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "設定を保存しました。");
        EXPECT_EQ(boxes[0].caption, kWindowTitle);
        EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(boxes[0].owner, dialogWindow);
        // Without this check, the owner comparison would also pass if both were null.
        EXPECT_NE(dialogWindow, nullptr);
        TearDown();
    }
}

TEST_F(SettingsDialog, BoxesStartFromTheSettingsAndUncheckingStoresZero) {
    for (const SwitchCase& c : kSwitchCases)
        if (c.flag) *c.flag = 1;
    // A level of 2 still shows the box checked, and unchecking it brings the level to 0.
    debugLevel = 2;
    DialogUser user;
    Start(user).Do([](Dialog& d) {
        for (const SwitchCase& c : kSwitchCases) EXPECT_TRUE(d.IsItemChecked(c.id)) << c.valueName;
    });
    for (const SwitchCase& c : kSwitchCases) user.Click(c.id);
    // Enter acts as OK here, because the clicks have enabled it.
    user.Key(SDLK_RETURN);
    Run(user);
    for (const SwitchCase& c : kSwitchCases) {
        EXPECT_EQ(Value(c), 0) << c.valueName;
        EXPECT_EQ(StoredInteger(c.valueName), 0u) << c.valueName;
    }
}

TEST_F(SettingsDialog, ListsShowTheStoredRolesAndStoreTheChosenOnes) {
    // Roles 0, 1, 2, 3 and a role no list shows.
    const uint8_t stored[16] = {0, 1, 2, 3, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3};
    // Stored roles map onto the three entries: 0 shows entry 0, 1 and 2 both show entry 1, 3 shows
    // entry 2, and 7 shows entry 0.
    std::memcpy(Settings.Buttons, stored, 16);
    DialogUser user;
    Start(user).Do([](Dialog& d) {
        const int shown[16] = {0, 1, 1, 2, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
        for (int b = 0; b < 16; ++b) {
            EXPECT_EQ(d.ComboSelection(ComboId(b)), shown[b]) << "button " << b + 1;
            ASSERT_EQ(d.ComboCount(ComboId(b)), 3);
            EXPECT_EQ(d.ComboEntry(ComboId(b), 0), "割り当てなし");
            EXPECT_EQ(d.ComboEntry(ComboId(b), 1), "ショット/決定");
            EXPECT_EQ(d.ComboEntry(ComboId(b), 2), "ポーズ/キャンセル");
        }
        // OK stays disabled until something changes.
        EXPECT_FALSE(d.IsItemEnabled(platform::kIdOk));
    });
    // Button 16's list drops upwards near the bottom of the group.
    user.Choose(ComboId(5), 0).Choose(ComboId(6), 2).Choose(ComboId(15), 1).Click(platform::kIdOk);
    Run(user);
    // Entries store 0, 1 and 3. Untouched lists store what they show, so button 3's role 2 becomes
    // 1 and button 5's role 7 becomes 0. The chosen lists give 0 for list 5, 3 for list 6 and 1
    // for list 15.
    const uint8_t expected[16] = {0, 1, 1, 3, 0, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(Settings.Buttons, expected, 16));
    auto value = Stored("Buttons");
    ASSERT_TRUE(value);
    // All sixteen roles are kept together as one binary value.
    EXPECT_EQ(value->type, platform::kRegBinary);
    EXPECT_EQ(value->data, std::vector<uint8_t>(expected, expected + 16));
}

TEST_F(SettingsDialog, OkStaysDisabledAndEnterDoesNothingUntilSomethingChanges) {
    for (bool byList : {false, true}) {
        SetUp();
        DialogUser user;
        // Neither Enter nor a click on the disabled OK ends the dialog.
        Start(user).Key(SDLK_RETURN).Click(platform::kIdOk).Do([](Dialog& d) {
            EXPECT_FALSE(d.ended());
            EXPECT_FALSE(d.IsItemEnabled(platform::kIdOk));
        });
        if (byList) user.Choose(ComboId(9), 2);
        else user.Click(1025).Click(1025);  // back as it was: still a change
        user.Do([](Dialog& d) { EXPECT_TRUE(d.IsItemEnabled(platform::kIdOk)); }).Key(SDLK_RETURN);
        Run(user);
        EXPECT_TRUE(boxes.size() == 1 && boxes[0].text == "設定を保存しました。");
        // The box was clicked twice, so 30fps is stored as 0, and still stored.
        EXPECT_EQ(StoredInteger("30fps"), 0u);
        TearDown();
    }
}

TEST_F(SettingsDialog, CancelEscAndTheCloseBoxStoreNothing) {
    for (int way = 0; way < 3; ++way) {
        SetUp();
        DialogUser user;
        // A change is made first, so that the absence of stored values shows the dialog was
        // cancelled; the values stay at 0 and 1.
        Start(user).Click(1003).Choose(ComboId(0), 0);
        if (way == 0) user.Click(platform::kIdCancel);
        else if (way == 1) user.Key(SDLK_ESCAPE);
        else user.Do([](Dialog& d) { d.CloseBox(); });
        Run(user);
        EXPECT_EQ(Settings.bWindowed, 0);
        EXPECT_EQ(Settings.Buttons[0], 1);
        EXPECT_FALSE(Stored("bWindowed"));
        EXPECT_FALSE(Stored("Buttons"));
        // Not even the saved notice is shown.
        EXPECT_TRUE(boxes.empty());
        TearDown();
    }
}

TEST_F(SettingsDialog, RankingResetAsksStoresAtOnceAndTurnsCancelIntoClose) {
    // Two non-zero entries far apart: one enables the reset, and the other shows that the whole
    // table is cleared.
    rankingTable[0][0][0].total = 12345;
    rankingTable[2][8][4].life = 3;
    DialogUser user;
    Start(user).Do([](Dialog& d) { EXPECT_TRUE(d.IsItemEnabled(kIdReset)); });
    // The reply the next question box gets.
    answer = platform::MessageResult::No;
    user.Click(kIdReset).Do([this](Dialog& d) {
        EXPECT_EQ(rankingTable[0][0][0].total, 12345u);
        EXPECT_TRUE(d.IsItemEnabled(kIdReset));
        EXPECT_EQ(d.ItemText(platform::kIdCancel), "キャンセル");
        answer = platform::MessageResult::Yes;
    });
    user.Click(kIdReset).Do([this](Dialog& d) {
        EXPECT_FALSE(d.IsItemEnabled(kIdReset));
        EXPECT_EQ(d.ItemText(platform::kIdCancel), "閉じる");
        // Stored before the dialog closes.
        auto value = Stored("scoredata");
        ASSERT_TRUE(value);
        // The cleared table is stored as 1080 zero bytes.
        EXPECT_EQ(value->data, std::vector<uint8_t>(1080, 0));
    });
    // After a reset this button reads 閉じる and closes the dialog.
    user.Click(platform::kIdCancel);
    Run(user);
    EXPECT_EQ(rankingTable[0][0][0].total, 0u);
    EXPECT_EQ(rankingTable[2][8][4].life, 0);
    EXPECT_EQ(Stored("scoredata")->data, std::vector<uint8_t>(1080, 0));
    // The two questions, then one notice that the ranking was reset.
    ASSERT_EQ(boxes.size(), 3u);
    for (const ShownBox& b : boxes) {
        EXPECT_EQ(b.owner, dialogWindow);
        EXPECT_EQ(b.caption, kWindowTitle);
        EXPECT_EQ(b.icon, platform::MessageIcon::Information);
    }
    EXPECT_EQ(boxes[0].text, "ランキングを初期化しますか。");
    EXPECT_EQ(boxes[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(boxes[1].text, "ランキングを初期化しますか。");
    EXPECT_EQ(boxes[2].text, "ランキングを初期化しました。");
    // Closing did not store the settings.
    EXPECT_FALSE(Stored("bWindowed"));
}

// The ranking's replays go with the ranking: none is left after a reset, while the latest
// game's files stay.
TEST_F(SettingsDialog, RankingResetRemovesEveryReplayOfTheRanking) {
    // A non-empty ranking, so the reset button is enabled.
    rankingTable[1][0][0].total = 12345;
    const std::string replays = folder / "replays";
    // Replays are pointed at the test folder here and set back to an empty path at the end of the
    // test.
    ConfigureReplays(false, replays);
    std::filesystem::create_directories(replays + "/ranking");
    std::filesystem::create_directories(replays + "/latest");
    // An index and one replay in the ranking folder, and a latest-game file that must survive the
    // reset.
    std::ofstream(replays + "/ranking/index.txt") << "kestovar-replay-index 1 2\n1 0 0 1\n";
    std::ofstream(replays + "/ranking/0000000000000001.kvr") << "x";
    std::ofstream(replays + "/latest/01-stage1.kvr") << "x";
    DialogUser user;
    answer = platform::MessageResult::Yes;
    Start(user).Click(kIdReset).Click(platform::kIdCancel);
    Run(user);
    EXPECT_EQ(rankingTable[1][0][0].total, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(replays + "/ranking"));
    EXPECT_TRUE(std::filesystem::exists(replays + "/latest/01-stage1.kvr"));
    ConfigureReplays(false, "");
}

TEST_F(SettingsDialog, AnEmptyRankingCannotBeReset) {
    DialogUser user;
    // With the ranking empty, neither the click nor Alt+E shows any box.
    Start(user).Click(kIdReset).Key(SDLK_e, KMOD_LALT).Do([this](Dialog& d) {
        EXPECT_FALSE(d.IsItemEnabled(kIdReset));
        EXPECT_TRUE(boxes.empty());
    });
    user.Key(SDLK_ESCAPE);
    Run(user);
}

TEST_F(SettingsDialog, AStoreThatCannotBeOpenedIsReportedAndTheBoxesAreNotTakenOver) {
    // A folder where the database file should be cannot be opened as one.
    std::filesystem::create_directory(registryPath);
    DialogUser user;
    // List 1008, entry 2, stores role 3 for button 2.
    Start(user).Click(1003).Choose(ComboId(1), 2).Click(platform::kIdOk);
    Run(user);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "レジストリキーを開けません。\n設定を保存できませんでした。");
    EXPECT_EQ(boxes[0].caption, kWindowTitle);
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(boxes[0].owner, dialogWindow);
    // The check box never reached Settings, while the list's choice did.
    EXPECT_EQ(Settings.bWindowed, 0);
    // The lists were read before the store was opened.
    EXPECT_EQ(Settings.Buttons[1], 3);
}

TEST_F(SettingsDialog, AStoreThatRefusesAValueIsNotReportedAsSaved) {
    // The store opens, but a trigger turns one value's write down.
    ASSERT_TRUE(platform::RegistryStore::OpenKey(registryPath, kRegistryKeyPath));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(registryPath.c_str(), &db), SQLITE_OK);
    // Both a first write and an overwrite of CpuIdle are refused.
    for (const char* when : {"INSERT", "UPDATE"}) {
        std::string sql = std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                          " ON registry_values WHEN NEW.name = 'CpuIdle' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    DialogUser user;
    Start(user).Click(1027).Click(platform::kIdOk);
    Run(user);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the failed save is reported, not the open failure shown when the store cannot be
    // opened.
    EXPECT_EQ(boxes[0].text, "設定を保存できませんでした。");
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
    // The other values went in, and the run goes on with what was chosen.
    EXPECT_EQ(StoredInteger("bWindowed"), 0u);
    EXPECT_FALSE(Stored("CpuIdle"));
    // The refused value is still used in memory for this run.
    EXPECT_EQ(Settings.CpuIdle, 1);
}

TEST_F(SettingsDialog, EveryControlWithAnIdShowsItsTooltip) {
    // A non-empty ranking enables the reset button, so it can be hovered.
    rankingTable[0][0][0].total = 1;
    DialogUser user;
    std::vector<int> ids;
    for (const platform::DialogControl& c : kSettingsDialog.controls)
        if (c.id != platform::kNoControlId) ids.push_back(c.id);
    // 16 + 9 + 1 + 4 gives 30 ids, in the order the controls are declared.
    ASSERT_EQ(ids.size(), 16u + 9u + 1u + 4u);  // button lists, switches, the language list, buttons
    std::vector<std::string> tips;
    Start(user).Click(1025);  // OK takes no mouse while disabled
    for (int id : ids)
        user.Hover(id).Do([&tips](Dialog& d) { tips.push_back(d.tooltipText()); });
    user.Key(SDLK_ESCAPE);
    Run(user);
    ASSERT_EQ(tips.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_FALSE(tips[i].empty()) << ids[i];
    EXPECT_EQ(tips[0], "ジョイスティック/ゲームパッドのボタン1(ボタン番号が0からはじまる場合は0)に対する割り当て機能を決定します");
    // 31 - 16 + 1 - 1 = 15, the sixteenth id: button 16's list, since the lists come first.
    EXPECT_EQ(tips[31 - 16 + 1 - 1], "ジョイスティック/ゲームパッドのボタン16(ボタン番号が0からはじまる場合は15)に対する割り当て機能を決定します。ボタンがない場合は無視されます");
    // The last control with an id is the ranking reset.
    EXPECT_EQ(tips.back(), "ランキングデータを0に初期化します");
}

}  // namespace
