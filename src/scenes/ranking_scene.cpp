#include "scenes/ranking_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "services/debug_log.h"
#include "services/frame.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "services/ranking_table.h"
#include "game/replay.h"
#include "game/replay_texts.h"
#include "game/results.h"
#include "game/sprite.h"
#include "graphics/picture_sets.h"
#include "input/input.h"
#include "input/replay_key.h"
#include "scenes/menu_common.h"
#include "scenes/title.h"
#include "sound/sound.h"
#include "services/translation.h"

RankingSceneState rankingSceneState;

namespace {

constexpr int kStageCount = 3;
constexpr uint8_t kLatchUp = 1;
constexpr uint8_t kLatchDown = 2;
constexpr uint8_t kLatchShot = 3;
constexpr uint32_t kYellow = 0x00FFFF00u;
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kGrey = 0x00C0C0C0u;

// TRANSLATORS: the ranking screen's help line, bottom of the screen, medium font, 636 pixels.
const ShownText kHelp = N_("↑↓で選び、SHOTキーで選択中のステージから開始。キャンセルでタイトルへ戻る。");
// TRANSLATORS: the note under the ranking table, small font (12 pixels), three lines of 590 pixels
// at most; "\r\n" breaks the lines.
const ShownText kReplayHelp = replay_texts::kRankingHelp;
const ShownText kLostReplayNote = replay_texts::kRankingLost;
const ShownText kNote = N_(
    "※ステージの最後に得られたボーナススコアのうち、残り時間によるボーナスと、残りライフ\r\n"
    "　によるボーナスの合計が、ランキングの対象になります。\r\n"
    "　より速く、より体力を残してクリアすることで、ランキングの順位を上げることができます。");
// "ステージ 1" .. "ステージ 3", made on entering the screen.
std::string stageNames[kStageCount];

PlayStartRecord playStart;

// Which places of the selected stage have a replay, looked up when the selection changes; a place
// whose replay the index names but whose file is missing or unreadable is marked and told.
bool placeHasReplay[kRankingPlaces];
bool placeLostReplay[kRankingPlaces];
int lostNoteLeft = 0;  // the note about lost replays ends at the screen's right edge
int replaysFor = -1;
constexpr uint8_t kReplayLatchKey = 1;
constexpr uint8_t kReplayLatchLeft = 2;
constexpr uint8_t kReplayLatchRight = 3;

void LookUpReplays() {
    RankingSceneState& r = rankingSceneState;
    if (replaysFor == r.selection) return;
    replaysFor = r.selection;
    r.replayPlace = kRankingPlaces;
    for (int p = 0; p < kRankingPlaces; ++p) {
        const RankingReplay status =
            r.selection < r.selectableStages ? RankingReplayStatus(r.course, r.selection, p) : RankingReplay::None;
        placeHasReplay[p] = status == RankingReplay::Ready;
        placeLostReplay[p] = status == RankingReplay::Lost;
        if (placeHasReplay[p] && r.replayPlace == kRankingPlaces) r.replayPlace = uint8_t(p);
        if (placeLostReplay[p]) DebugLog("リプレイファイルが見つからないか、読めません");
    }
    lostNoteLeft = 638 - TextWidth(kFontSmall, kLostReplayNote);
    // The mark starts on the best place that really has a replay.
    if (r.replayPlace == kRankingPlaces) r.replayPlace = 0;
}

bool AnyLostReplay() {
    for (bool lost : placeLostReplay)
        if (lost) return true;
    return false;
}

bool AnyReplay() {
    for (bool has : placeHasReplay)
        if (has) return true;
    return false;
}

// Left and right move among the places that have a replay; the replay key plays the chosen one.
// Answers true when a playback has started.
bool HandleReplayInput(platform::Window& window) {
    RankingSceneState& r = rankingSceneState;
    LookUpReplays();
    const bool key = ReplayKeyHeld();
    const bool left = InputQuery(INPUT_LEFT);
    const bool right = !left && InputQuery(INPUT_RIGHT);
    const uint8_t latch = key ? kReplayLatchKey : left ? kReplayLatchLeft : right ? kReplayLatchRight : 0;
    if (latch == r.replayLatch) return false;
    r.replayLatch = latch;
    if (left || right) {
        for (int p = r.replayPlace + (left ? -1 : 1); p >= 0 && p < kRankingPlaces; p += left ? -1 : 1) {
            if (!placeHasReplay[p]) continue;
            PlayEffect(WAV_MENU_SELECT);
            r.replayPlace = uint8_t(p);
            break;
        }
        return false;
    }
    if (!key) return false;
    const std::string path = RankingReplayPath(r.course, r.selection, r.replayPlace);
    if (path.empty() || LoadReplayForPlayback(path) != ReplayError::Ok) {
        // Gone since the screen looked: told, never silent.
        placeHasReplay[r.replayPlace] = false;
        placeLostReplay[r.replayPlace] = true;
        PlayEffect(WAV_MENU_CANCEL);
        return false;
    }
    PlayEffect(WAV_MENU_DECIDE);
    replaysFor = -1;
    StartReplayPlayback(window, ReplayDestination::Ranking);
    return true;
}

uint32_t WithAlpha(uint32_t rgb, int alpha) { return uint32_t(alpha & 0xFF) << 24 | rgb; }

void Enter() {
    currentScene = RankingScene;
    DebugLog("[ranking]");
    RankingSceneState& r = rankingSceneState;
    r = {};
    LoadPictureSet(kRankingPictureSet, false);
    r.course = 1;
    r.selectableStages = CountSelectableStages(r.course);
    // Made on every entry: the language may have been chosen anew since the last one.
    replaysFor = -1;
    for (int s = 0; s < kStageCount; ++s) {
        char text[64];
        // TRANSLATORS: the stage's name over its ranking table, medium font, 100 pixels.
        std::snprintf(text, sizeof text, Tr("ステージ %d"), s + 1);
        stageNames[s] = text;
    }
}

void HandleInput() {
    RankingSceneState& r = rankingSceneState;
    InputQuery(INPUT_POLL);
    if (InputQuery(INPUT_UP)) {
        if (r.inputLatch != kLatchUp) {
            r.inputLatch = kLatchUp;
            if (r.selection > 0) {
                PlayEffect(WAV_MENU_SELECT);
                --r.selection;
                r.blinkPhase = std::numbers::pi / 2;
            }
        }
    } else if (InputQuery(INPUT_DOWN)) {
        if (r.inputLatch != kLatchDown) {
            r.inputLatch = kLatchDown;
            if (r.selection + 1 < r.selectableStages) {
                PlayEffect(WAV_MENU_SELECT);
                ++r.selection;
                r.blinkPhase = std::numbers::pi / 2;
            }
        }
    } else if (InputQuery(INPUT_SHOT)) {
        if (r.inputLatch != kLatchShot) {
            r.inputLatch = kLatchShot;
            if (r.selectableStages > 0) {
                r.bgmFade = 1;
                PlayEffect(WAV_MENU_DECIDE);
                r.leaving = 1;
            }
        }
    } else {
        r.inputLatch = kLatchNone;
    }
    if (InputQuery(INPUT_PAUSE)) {
        PlayEffect(WAV_MENU_DECIDE);
        r.leaving = 1;
        r.backToTitle = 1;
    }
}

void Draw() {
    RankingSceneState& r = rankingSceneState;
    const int level = r.fade;
    DrawMenuBackground(r.scrollCounter, uint32_t(level / 2), uint32_t(level / 2));
    Sprite(PIC_RANKING_TITLE, CenteredX(PIC_RANKING_TITLE), 15, AlphaColor(uint32_t(level)));
    if (!r.leaving && level == 255) MenuText(kFontMedium, kHelp, 2, 458, kOpaque);
    const int x0 = CenteredX(PIC_WINDOW_RANKING1);
    Sprite(PIC_WINDOW_RANKING1, x0, 60, AlphaColor(uint32_t(level)));
    Sprite(PIC_WINDOW_RANKING2, CenteredX(PIC_WINDOW_RANKING2), 270, AlphaColor(uint32_t(level)));
    Sprite(PIC_MAIN_COURSE, x0 + 60, 76, AlphaColor(uint32_t(level)));

    for (int s = 0; s < r.selectableStages && s < kStageCount; ++s) {
        const int y = 90 + 18 * s;
        MenuText(kFontMedium, stageNames[s], x0 + 60, y, WithAlpha(kWhite, level), true);
        if (s != r.selection) continue;
        r.blinkPhase += std::numbers::pi / 30;
        if (r.blinkPhase >= 2 * std::numbers::pi) r.blinkPhase -= 2 * std::numbers::pi;
        const int markAlpha = std::min(level, int(127 + 127 * std::sin(r.blinkPhase)));
        Sprite(PIC_SELECT, x0 + 40, y, AlphaColor(uint32_t(markAlpha)));
        DrawRankingTable(0, r.course, s, -1, 25, 290, level);
    }
    if (replaysFor == r.selection && AnyReplay() && !r.leaving && level == 255) {
        const int rowH = H(PIC_BATTLEEND_MOZI_TIMEBONUS);
        MenuText(kFontSmall, "▶", 33, 290 + (r.replayPlace + 1) * rowH * 2, WithAlpha(kYellow, level));
        MenuText(kFontSmall, kReplayHelp, 2, 441, WithAlpha(kYellow, level));
    }
    if (replaysFor == r.selection && AnyLostReplay() && !r.leaving && level == 255) {
        const int rowH = H(PIC_BATTLEEND_MOZI_TIMEBONUS);
        for (int p = 0; p < kRankingPlaces; ++p)
            if (placeLostReplay[p]) MenuText(kFontSmall, "×", 33, 290 + (p + 1) * rowH * 2, WithAlpha(kGrey, level));
        MenuText(kFontSmall, kLostReplayNote, lostNoteLeft, 441, WithAlpha(kGrey, level));
    }

    MenuText(kFontSmall, kNote, 48, 397, WithAlpha(kYellow, level), true);
}

void RunFrame(platform::Window& window) {
    RankingSceneState& r = rankingSceneState;
    if (!r.leaving && r.fade == 255) {
        HandleInput();
        if (!r.leaving && HandleReplayInput(window)) return;
    }
    Draw();

    ++r.scrollCounter;
    r.frameCounter = (r.frameCounter + 1) % 360;

    if (r.bgmFade > 0 && r.bgmFade < kBgmFadeEnd) {
        r.bgmFade = std::min(r.bgmFade + kBgmFadeStep, kBgmFadeEnd);
        SetBgmVolume(-r.bgmFade);
    }

    if (!r.leaving) {
        r.fade = std::min(r.fade + kMenuFadeInStep, 255);
        return;
    }
    r.fade -= kMenuFadeOutStep;
    if (r.fade > 0) return;
    r.fade = 0;
    if (r.backToTitle) {
        // The title keeps its music, unless a stage was chosen in the same frame and the music
        // has been fading since: then the title starts it again rather than stay silent.
        TitleScene(window, r.bgmFade != 0 ? 1 : 2);
    } else {
        playStart = {1, r.course, int16_t(r.selection)};
        PlayScene(window, reinterpret_cast<intptr_t>(&playStart));
    }
}

}  // namespace

int32_t CountSelectableStages(int course) {
    if (course < 0 || course >= kRankingCourses) return 0;
    int32_t count = 0;
    while (count < kStageCount && rankingTable[course][count][0].total != 0) ++count;
    return count;
}

void RankingScene(platform::Window& window, intptr_t param) {
    if (param != 0) {
        Enter();
        return;
    }
    RunFrame(window);
}
