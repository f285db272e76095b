// In English the help lines name the player's keys; the Japanese lines stay byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/input/keyboard.h"
#include "platform/system/system_info.h"
#include "services/settings.h"
#include "services/translation.h"

namespace {

constexpr const char* kTalk = "SHOT:会話を進める  CANCEL:スキップ";
const ShownText kMusicHelp = N_("↑↓で選び、SHOTキーで再生。キャンセルでタイトルへ戻る。");

// In a child: the language and the settings are the process's own.
int Check(const char* language) {
    setenv("LANGUAGE", language, 1);
    unsetenv("LC_ALL");
    SetUpTranslation(platform::FolderOf(platform::ProgramFilePath()) + "/locale", language);
    const bool english = std::string(language) == "en";
    if (TrWithKeys(kTalk) != (english ? "Z:Next  Esc:Fast forward" : kTalk)) return 1;
    // Shot's first key A, pause's first key Backspace.
    Settings.Keys = DefaultKeyBindings();
    Settings.Keys.keys[kBindShot][0] = 0x1E;   // A in Z's place
    Settings.Keys.count[kBindPause] = 2;
    Settings.Keys.keys[kBindPause][0] = 0x0E;  // Backspace, then Esc
    Settings.Keys.keys[kBindPause][1] = 0x01;
    RefreshShownTexts();
    if (TrWithKeys(kTalk) != (english ? "A:Next  Backspace:Fast forward" : kTalk)) return 2;
    const std::string music = english ? "↑↓: choose   A: play   Backspace: back to the title"
                                      : "↑↓で選び、SHOTキーで再生。キャンセルでタイトルへ戻る。";
    if (kMusicHelp.str() != music) return 3;
    return 0;
}

TEST(HelpLines, NameTheBoundKeysInEnglishOnly) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::exit(Check("en")), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(Check("ja")), ::testing::ExitedWithCode(0), "");
}

}  // namespace
