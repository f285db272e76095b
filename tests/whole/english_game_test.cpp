// The same games in Japanese and in English, with the same inputs: English shows in the
// conversations, captions, prompts and menus, and every frame differs from the Japanese one only
// where a text is drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "bosses/pilot.h"
#include "game/battle_state.h"
#include "game/game_rand.h"
#include "game/play_scene.h"
#include "game/sprite.h"
#include "graphics/display.h"
#include "platform/input/keyboard.h"
#include "platform/system/registry_store.h"
#include "platform/video/renderer.h"
#include "scenes/menu_common.h"
#include "scenes/music_room.h"
#include "scenes/ranking_scene.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "scenes/title.h"
#include "game/player.h"
#include "services/ranking_table.h"
#include "services/settings.h"
#include "services/frame.h"
#include "support/whole_game.h"
#include "services/rega.h"
#include "support/headless_run.h"

namespace {

using test_support::HeadlessRun;

// StoryDriver counts paused frames only once pauseStep equals this value, so its Escape after 60
// such frames reaches a menu that already takes input.
constexpr int16_t kPauseMenuOpen = 30;  // the pause menu takes input from this step of its zoom

// Half-open rectangle: left and top are inside, right and bottom are not, so Box{0, 0, 10, 5}
// holds (9, 4) but not (10, 4).
struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// What a run drew: the texts, and the sampled frames with the places texts took in them.
struct Seen {
    std::set<std::string> texts;
    // Filled only by the first (Japanese) run, under the same frame keys as boxes; a later run
    // looks up both by the frame it is comparing.
    std::map<uint64_t, platform::ImagePixels> frames;
    std::map<uint64_t, std::vector<Box>> boxes;
};

// Points at the running GameRun's result only while its Run is in progress; NoteText writes
// through it, so the text observers must not fire outside Run.
Seen* seen = nullptr;
// Text boxes of the current frame: cleared before each frame, filled by the menu observer during
// it and by the sprite pass after its present.
std::vector<Box> frameBoxes;
SpriteLog frameSprites;

// Generous: measured at the largest font size, shadow and all.
Box BoxOf(const std::string& text, int left, int top) {
    // Splits on '\n' and takes the widest line at size 20. For "AB\nC" the loop sees "AB" (start
    // 0, end 2), then "C" (start 3, end 4), then stops at start 5, giving two lines; a trailing
    // newline adds an empty line, and an empty text still counts as one.
    int width = 0, lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops a carriage return so a CRLF line is measured without it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        width = std::max(width, platform::MeasureTextWidth(line, 20));
        ++lines;
        start = end + 1;
    }
    return {left - 3, top - 3, left + width + 3, top + lines * platform::TextLineHeight(20) + 3};
}

void NoteText(const std::string& text, int left, int top) {
    seen->texts.insert(text);
    frameBoxes.push_back(BoxOf(text, left, top));
}

using test_support::Hold;
using test_support::TitleDriver;

// Saves LANGUAGE and LC_ALL when built and puts them back, or unsets them, when destroyed, so one
// run's setenv calls do not reach the next run, even when an ASSERT returns early.
struct Environment {
    std::optional<std::string> language, lcAll;
    Environment() {
        if (const char* v = std::getenv("LANGUAGE")) language = v;
        if (const char* v = std::getenv("LC_ALL")) lcAll = v;
    }
    ~Environment() {
        if (language) setenv("LANGUAGE", language->c_str(), 1);
        else unsetenv("LANGUAGE");
        if (lcAll) setenv("LC_ALL", lcAll->c_str(), 1);
        else unsetenv("LC_ALL");
    }
};

// ByEnvironment asks for English through LANGUAGE=en; BySetting stores "en" under the registry's
// "language" value.
enum class English { No, ByEnvironment, BySetting };

// Stages 1 and 2 of NORMAL won, so the ranking screen lists stages to choose.
void StoreWonStages(platform::RegistryStore& key) {
    // Zero-initialised, so every other slot and place stays empty; the whole array is written as
    // raw bytes under "scoredata".
    RankingEntry table[kRankingCourses][kRankingStageSlots][kRankingPlaces] = {};
    table[kCourseNormal][0][0] = {23456, 40, 80};
    table[kCourseNormal][1][0] = {12345, 20, 50};
    const auto* bytes = reinterpret_cast<const uint8_t*>(table);
    key.Set("scoredata", platform::kRegBinary, std::span<const uint8_t>(bytes, sizeof table));
}

void FreshProcessState() {
    test_support::FreshProcessState();
    SeedGameRand(kStageRandSeed);  // the loading screen's tiles draw from it too
}

// Runs a game driven by `drive` with the build's catalogs beside the program; the first run
// (`japanese` null) keeps its samples, a later one compares its own with them as it goes.
struct GameRun {
    English english = English::No;
    std::function<void(uint64_t)> drive;
    uint64_t frames = 20000;
    uint64_t sampleEvery = 100;
    Seen result;
    const Seen* japanese = nullptr;
    std::vector<std::string> misplaced;  // pixels that changed outside every text
    // Counts every differing pixel over all compared frames, inside texts or not; the test needs
    // it above zero so English shows somewhere.
    uint64_t changedPixels = 0;
    // Reported when too few frames were sampled, to show how far the run got.
    uint64_t lastFrame = 0;

    void Run() {
        FreshProcessState();
        Environment saved;
        // Both runs set the same LC_ALL, so they differ only in LANGUAGE or the stored setting.
        setenv("LC_ALL", "C", 1);
        if (english == English::ByEnvironment) setenv("LANGUAGE", "en", 1);
        else unsetenv("LANGUAGE");
        HeadlessRun run;
        run.frames = frames;
        std::error_code ignored;
        // Links the build's catalogs into the run folder; an error, such as an existing link, is
        // ignored.
        std::filesystem::create_directory_symlink(std::filesystem::absolute("locale"), run.folder / "locale", ignored);
        auto key = platform::RegistryStore::OpenKey(run.folder / "registry.sqlite3", kRegistryKeyPath);
        ASSERT_TRUE(key);
        StoreWonStages(*key);
        if (english == English::BySetting) {
            const std::string code = "en";
            // The size includes the terminating NUL, as string data in the registry carries it.
            key->Set("language", platform::kRegSz,
                     std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.c_str()), code.size() + 1));
        }
        key->Close();
        seen = &result;
        // A captureless lambda, since it is stored in a plain observer; it reaches the run's
        // result through the global seen.
        menuTextObserver = [](const std::string& text, int left, int top, uint32_t) { NoteText(text, left, top); };
        run.beforeFrame = [this](uint64_t frame) {
            frameBoxes.clear();
            frameSprites.Clear();
            spriteLog = &frameSprites;
            // Reading a frame back is slow: only the frames sampled.
            if (pDevice) pDevice->SetCaptureFrames(frame % sampleEvery == 0 || (frame + 1) % sampleEvery == 0);
            drive(frame);
        };
        run.afterPresent = [this](uint64_t frame) {
            // Texts drawn as sprites are noted here, before the frame's boxes are stored or
            // compared.
            for (int i = 0; i < frameSprites.count; ++i) {
                const SpriteRecord& r = frameSprites.records[i];
                if (r.text) NoteText(*r.text, int(r.x), int(r.y));
            }
            lastFrame = frame;
            if (frame % sampleEvery != 0 || !pDevice) return;
            platform::ImagePixels image;
            if (!pDevice->ReadPresentedFrame(image)) return;
            if (!japanese) {
                result.frames[frame] = std::move(image);
                result.boxes[frame] = frameBoxes;
            } else {
                Compare(frame, image);
            }
        };
        EXPECT_EQ(run.Run(), 0);
        platform::ClearScriptedKeyboard();
        // The observers are cleared before seen is nulled, so no later draw writes through a
        // dangling result.
        menuTextObserver = nullptr;
        spriteLog = nullptr;
        seen = nullptr;
    }

    // Uses the union of both runs' boxes, since an English text may sit in a different place from
    // its Japanese one; a pixel that differs outside all of them is recorded, at most ten such
    // entries.
    void Compare(uint64_t frame, const platform::ImagePixels& image) {
        auto theirs = japanese->frames.find(frame);

        // A frame sampled here but not read back in the Japanese run counts as misplaced, and this
        // entry is not held to the ten-entry limit.
        if (theirs == japanese->frames.end()) return misplaced.push_back("frame " + std::to_string(frame) + " not taken in Japanese");
        std::vector<Box> boxes = frameBoxes;
        const auto& other = japanese->boxes.at(frame);
        boxes.insert(boxes.end(), other.begin(), other.end());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // Row-major: pixel (5, 2) of a 640-wide image is at 2 * 640 + 5 = 1285.
                const size_t i = size_t(y) * size_t(image.width) + size_t(x);
                if (image.argb[i] == theirs->second.argb[i]) continue;
                ++changedPixels;
                bool inText = false;
                for (const Box& b : boxes) inText = inText || b.Holds(x, y);
                if (!inText && misplaced.size() < 10)
                    misplaced.push_back("frame " + std::to_string(frame) + " pixel " + std::to_string(x) + "," + std::to_string(y));
            }
    }
};

// Substring match against every distinct text the run drew.
bool Drew(const Seen& s, const std::string& part) {
    for (const std::string& t : s.texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// A UTF-8 byte of 0xE3 or more starts a three-byte sequence from U+3000 up, covering kana and CJK
// ideographs; arrows such as "↑" start with 0xE2 and are not counted.
bool DrewJapanese(const Seen& s) {
    for (const std::string& t : s.texts)
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 0xE3) return true;
    return false;
}

// Each run gets its own driver from makeDriver, so no counters carry from the Japanese run into
// the English one.
void ExpectSameGameInEnglish(English english, const std::function<std::function<void(uint64_t)>()>& makeDriver,
                             uint64_t frames, uint64_t sampleEvery, const std::vector<std::string>& japaneseParts,
                             const std::vector<std::string>& englishParts) {
    GameRun ja;
    ja.drive = makeDriver();
    ja.frames = frames;
    ja.sampleEvery = sampleEvery;
    ja.Run();
    GameRun en;
    en.english = english;
    en.drive = makeDriver();
    en.frames = frames;
    en.sampleEvery = sampleEvery;
    en.japanese = &ja.result;
    en.Run();
    // More than ten samples are required so the pixel comparison covers a real stretch of the
    // game.
    ASSERT_GT(ja.result.frames.size(), 10u) << "last frame " << ja.lastFrame;
    for (const std::string& part : japaneseParts) EXPECT_TRUE(Drew(ja.result, part)) << part;
    for (const std::string& part : englishParts) EXPECT_TRUE(Drew(en.result, part)) << part;
    EXPECT_FALSE(DrewJapanese(en.result));
    EXPECT_GT(en.changedPixels, 0u);
    EXPECT_TRUE(en.misplaced.empty()) << en.misplaced.front();
}

// STORY on NORMAL: stage 1's conversation raced through by the pilot, the fight with one pause,
// the results and the closing conversation, then stage 2's first line left on screen.
std::function<void(uint64_t)> StoryDriver() {
    struct State {
        TitleDriver title;
        Pilot pilot;
        int fightFrames = 0, pausedFrames = 0;
        uint64_t secondStageAt = 0;
    };
    // Shared so the copied std::function keeps one state across all frames.
    auto s = std::make_shared<State>();
    return [s](uint64_t frame) {
        if (currentScene == PlayScene) {
            // Stage numbers start at 0, so this is stage 2; its first frame is kept and the window
            // closes 400 frames later, leaving its first line on screen.
            if (battle.stage >= 1) {
                if (s->secondStageAt == 0) s->secondStageAt = frame;
                if (frame > s->secondStageAt + 400) DestroyMainWindow();
                return Hold({});
            }
            if (battle.pauseStep != 0) {
                const bool close = battle.pauseStep == kPauseMenuOpen && ++s->pausedFrames == 60;
                return Hold(close ? std::vector<const char*>{"Escape"} : std::vector<const char*>{});
            }
            // fightFrames counts only frames with the fight running and the ready countdown done;
            // on the 300th, Escape opens the single pause.
            if (FightRunning() && battle.readyTimer < 1 && ++s->fightFrames == 300) return Hold({"Escape"});
            return s->pilot.HoldKeys();
        }
        // Outside the title and play scene, Z is held only on frames 0 to 2 and nothing
        // afterwards.
        if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        s->title.Frame();
    };
}

// The ranking screen, back to the title, the music room with a second tune chosen.
std::function<void(uint64_t)> MenusDriver() {
    struct State {
        TitleDriver title;
        int inScene = 0;
        bool rankingSeen = false;
    };
    auto s = std::make_shared<State>();
    s->title.item = kTitleRanking;
    return [s](uint64_t frame) {
        if (currentScene == RankingScene) {
            s->rankingSeen = true;
            // After 300 frames on the ranking screen, Escape goes back to the title.
            return Hold(++s->inScene == 300 ? std::vector<const char*>{"Escape"} : std::vector<const char*>{});
        }
        if (currentScene == MusicRoomScene) {
            ++s->inScene;
            // Down at frame 150 in the music room picks the second tune; the window closes at
            // frame 450.
            if (s->inScene == 150) return Hold({"Down"});
            if (s->inScene == 450) DestroyMainWindow();
            return Hold({});
        }
        if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        // Once the ranking was seen, the title driver aims at the music room and inScene restarts
        // so the music room counts from zero.
        if (s->rankingSeen && s->title.item != kTitleMusicRoom) {
            s->title.item = kTitleMusicRoom;
            s->inScene = 0;
        }
        s->title.Frame();
    };
}

TEST(EnglishGame, StoryStageShowsEnglishAndDiffersFromJapaneseOnlyInItsTexts) {
    // 12000 frames sampled every 41 give up to 292 compared frames.
    ExpectSameGameInEnglish(English::ByEnvironment, StoryDriver, 12000, 41,
                            {"STAGE1 メインメモリ", "状況を報告してちょうだい。", "SHOT/CANCEL:閉じる", "ここがハードディスクね。"},
                            // The help lines name the first keys of shot and pause.
                            {"STAGE1 Main Memory", "Give me a status report.", "Z:Next  Esc:Fast forward", "Z/Esc:Close",
                             "Target removed!!", "STAGE2 Hard Disk", "So this is the Hard Disk."});
}

TEST(EnglishGame, RankingAndMusicRoomShowEnglishAndDifferFromJapaneseOnlyInTheirTexts) {
    ExpectSameGameInEnglish(English::BySetting, MenusDriver, 3000, 23,
                            {"ステージ 1", "↑↓で選び、SHOTキーで再生。", "狐飛(ステージ１)のテーマです。"},
                            {"See each stage's ranking", "Stage 1", "Stage 2",
                             "* The ranking counts", "Z: start from this stage", "Z: play", "Kohi's theme (stage 1)."});
}

}  // namespace
