// Every catalog's texts fit where the game draws them, measured in the face the game draws that
// language with. Each language is checked in a child process: the language is chosen once per
// process, as at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/video/renderer.h"
#include "platform/system/system_info.h"
#include "scenes/dialogue.h"
#include "scenes/music_room.h"
#include "services/translation.h"
#include "sound/sound.h"

namespace {

constexpr int kSmall = 12, kMedium = 16;

std::string LocaleFolder() { return platform::FolderOf(platform::ProgramFilePath()) + "/locale"; }

// "ja" (no catalog: the game's own texts) and every compiled catalog of the build.
std::vector<std::string> Languages() {
    std::vector<std::string> languages = {kLanguageJapanese};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(LocaleFolder(), error))
        if (std::filesystem::exists(entry.path() / "LC_MESSAGES" / "kestovar.mo")) languages.push_back(entry.path().filename());
    return languages;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Where a text is drawn: its font, the widest line and the most lines the place takes.
struct Area {
    const char* where;
    int font;
    int width;
    int lines;
};

// Japanese lets closing punctuation and small kana hang past the margin rather than begin a
// line; what is measured is the line without them.
std::string WithoutHanging(std::string line) {
    static const char* const kHanging[] = {"、", "。", "！", "？", "」", "…", "ー", "～", "）", "ァ", "ィ", "ゥ", "ェ", "ォ",
                                           "ッ", "ャ", "ュ", "ョ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ"};
    for (bool cut = true; cut;) {
        cut = false;
        for (const char* h : kHanging) {
            const size_t n = std::strlen(h);
            if (line.size() >= n && line.compare(line.size() - n, n, h) == 0) {
                line.resize(line.size() - n);
                cut = true;
            }
        }
    }
    return line;
}

// Reports on stderr and answers the number of texts that do not fit.
int Misfits(const std::string& text, const Area& area) {
    const std::vector<std::string> lines = Lines(text);
    int misfits = 0;
    const int height = platform::TextLineHeight(area.font);
    if (int(lines.size()) > area.lines) {
        std::fprintf(stderr, "%s: %zu lines of %d pixels, room for %d: %s\n", area.where, lines.size(), height,
                     area.lines, text.c_str());
        ++misfits;
    }
    for (const std::string& line : lines) {
        const int width = platform::MeasureTextWidth(WithoutHanging(line), area.font);
        if (width > area.width) {
            std::fprintf(stderr, "%s: %d pixels wide, room for %d: %s\n", area.where, width, area.width, line.c_str());
            ++misfits;
        }
    }
    return misfits;
}

// The conversation window's text area: x 108 to 594, from y 402 down to the prompt line at 466.
// Every line is measured whole, as drawn; one closing mark may hang past the area into the
// window's frame, whose inside ends at x 611.
int DialogueMisfits() {
    PrepareDialogueTexts();
    const int rows = (466 - 402) / platform::TextLineHeight(kMedium);
    int misfits = 0;
    for (int i = 0; i < DialogueLineCount(); ++i) {
        const std::vector<std::string> lines = Lines(DialogueLineShown(i));
        if (int(lines.size()) > rows) {
            std::fprintf(stderr, "conversation: %zu lines, room for %d: %s\n", lines.size(), rows,
                         DialogueLineShown(i).c_str());
            ++misfits;
        }
        for (const std::string& line : lines) {
            const int width = platform::MeasureTextWidth(line, kMedium);
            bool hanging = false;
            for (const char* mark : {"、", "。", "！", "？", "」", "』", "）", "…"})
                hanging |= line.size() >= 3 && line.compare(line.size() - 3, 3, mark) == 0;
            const int room = hanging ? 611 - 108 : 594 - 108;
            if (width > room) {
                std::fprintf(stderr, "conversation: %d pixels wide, room for %d: %s\n", width, room, line.c_str());
                ++misfits;
            }
        }
    }
    return misfits;
}

struct PlacedText {
    const char* japanese;
    Area area;
};

// The menus' and the battle's texts and the rooms the screens leave them.
const PlacedText kPlacedTexts[] = {
    {"ストーリーモードでゲームを開始します。", {"title help", kMedium, 632, 1}},
    {"ステージ毎のランキング表示とステージセレクトです。", {"title help", kMedium, 632, 1}},
    {"音楽ルームへ入ります。", {"title help", kMedium, 632, 1}},
    {"ゲームを終了します。", {"title help", kMedium, 632, 1}},
    {"比較的難易度の易しいコースです。", {"title help", kMedium, 632, 1}},
    {"標準的な難易度のコースです。", {"title help", kMedium, 632, 1}},
    {"比較的難易度の難しいコースです。", {"title help", kMedium, 632, 1}},
    {"メインメニューへ戻ります。", {"title help", kMedium, 632, 1}},
    {"↑↓で選び、SHOTキーで選択中のステージから開始。キャンセルでタイトルへ戻る。", {"ranking help", kMedium, 638, 1}},
    {"※ステージの最後に得られたボーナススコアのうち、残り時間によるボーナスと、残りライフ\r\n"
     "　によるボーナスの合計が、ランキングの対象になります。\r\n"
     "　より速く、より体力を残してクリアすることで、ランキングの順位を上げることができます。",
     {"ranking note", kSmall, 592, 3}},
    {"ステージ %d", {"ranking stage", kMedium, 120, 1}},
    {"↑↓で選び、SHOTキーで再生。キャンセルでタイトルへ戻る。", {"music room help", kMedium, 630, 1}},
    {"STAGE1 メインメモリ", {"stage caption", kMedium, 225, 1}},
    {"STAGE2 ハードディスク", {"stage caption", kMedium, 225, 1}},
    {"STAGE3 ビデオカード", {"stage caption", kMedium, 225, 1}},
    {"SHOT:会話を進める  CANCEL:スキップ", {"conversation prompt", kSmall, 640 - 331, 1}},
    {"SHOT/CANCEL:タイトル画面へ戻る", {"demonstration prompt", kSmall, 640 - 361, 1}},
    {"SHOT/CANCEL:閉じる", {"results prompt", kSmall, 640 - 436, 1}},
    {"ＥＸＴＥＮＤ！", {"extend notice", kMedium, 200, 1}},
    {"デモンストレーション中", {"demonstration notice", kMedium, 250, 1}},
};

int PlacedMisfits() {
    int misfits = 0;
    for (const PlacedText& t : kPlacedTexts) misfits += Misfits(Tr(t.japanese), t.area);
    // The music room's lower window, 600 x 150 centred at y 270: from x 51 and y 297 to its
    // frame 31 pixels in from the right and 30 up from the bottom.
    const int rows = (420 - 297) / platform::TextLineHeight(kMedium);
    for (int track = 0; track < kMusicTrackCount; ++track)
        misfits += Misfits(TrackComment(track), {"music comment", kMedium, 620 - 31 - 51, rows});
    return misfits;
}

// Runs `check` in a child process with `language` chosen; the child exits with its misfits.
void ExpectFitsIn(const std::string& language, int (*check)()) {
    SCOPED_TRACE(language);
    EXPECT_EXIT(
        {
            SetUpTranslation(LocaleFolder(), language);
            if (language != kLanguageJapanese && ShownLanguage() != language) std::exit(101);
            std::exit(std::min(check(), 100));
        },
        ::testing::ExitedWithCode(0), "");
}

// A text without Japanese breaks between words: every word whole, no line wider than the area
// unless one word alone is, the forced breaks kept.
TEST(DialogueWrapping, TextWithoutJapaneseBreaksBetweenWords) {
    const std::string text = "So I've become the virus-removal program \"Virus Crusher\" and slipped into the server.\r\n"
                             "Okay. That much I know. Supercalifragilisticexpialidocious!";
    for (int width : {486, 200, 120}) {
        SCOPED_TRACE(width);
        const std::string wrapped = WrapDialogueText(text.c_str(), width, width, kMedium);
        std::string joined;
        for (const std::string& line : Lines(wrapped)) {
            if (line.find(' ') != std::string::npos) {
                EXPECT_LE(platform::MeasureTextWidth(line, kMedium), width) << line;
            }
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line.front(), ' ');
            EXPECT_NE(line.back(), ' ');
            joined += (joined.empty() ? "" : " ") + line;
        }
        // Only blanks became line breaks.
        std::string flat = text;
        flat.replace(flat.find("\r\n"), 2, " ");
        EXPECT_EQ(joined, flat);
        EXPECT_NE(wrapped.find("server.\r\nOkay."), std::string::npos);
    }
}

TEST(CatalogLayout, TheBuildHasTheEnglishCatalog) {
    const std::vector<std::string> languages = Languages();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
}

TEST(CatalogLayout, EveryDialogueLineOfEveryCatalogFitsTheConversationWindow) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const std::string& language : Languages()) ExpectFitsIn(language, DialogueMisfits);
}

TEST(CatalogLayout, HelpLinesCaptionsAndCommentsOfEveryCatalogFitTheirAreas) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const std::string& language : Languages()) ExpectFitsIn(language, PlacedMisfits);
}

}  // namespace
