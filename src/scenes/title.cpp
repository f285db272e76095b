/*
 * Runs the title menu one frame per call. TitleScene with a nonzero param resets the state and the
 * music. With 0 it reads input, draws and advances the fades, and once the scene has faded out it
 * enters the scene the chosen item leads to. The main list and the course list swap through a
 * cross-fade, during which input is ignored. Story and the idle demonstration prepare a tile cover
 * when chosen, run it while fading out, and start play only when it reports the screen covered.
 */
#include "scenes/title.h"

#include <algorithm>
#include <string>

#include "services/debug_log.h"
#include "services/frame.h"
#include "services/settings.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/sprite.h"
#include "graphics/picture_sets.h"
#include "input/input.h"
#include "scenes/menu_common.h"
#include "scenes/music_room.h"
#include "scenes/ranking_scene.h"
#include "scenes/tile_transition.h"
#include "sound/sound.h"
#include "services/translation.h"

TitleState titleState;

namespace {

constexpr PictureId kMainItems[4] = {PIC_TITLE_MOZI_STORY, PIC_TITLE_MOZI_RANKING, PIC_TITLE_MOZI_MUSICROOM,
                                     PIC_TITLE_MOZI_EXIT};
constexpr PictureId kCourseItems[4] = {PIC_TITLE_EASY, PIC_TITLE_NORMAL, PIC_TITLE_HARD, PIC_TITLE_RETURN};

// TRANSLATORS: the title's help line for STORY, RANKING, MUSIC ROOM and EXIT, at the bottom of the
// screen, medium font, one line of 630 pixels.
const ShownText kMainHelp[4] = {
    N_("ストーリーモードでゲームを開始します。"),
    N_("ステージ毎のランキング表示とステージセレクトです。"),
    N_("音楽ルームへ入ります。"),
    N_("ゲームを終了します。"),
};
// TRANSLATORS: the title's help line for EASY, NORMAL, HARD and RETURN, at the bottom of the
// screen, medium font, one line of 630 pixels.
const ShownText kCourseHelp[4] = {
    N_("比較的難易度の易しいコースです。"),
    N_("標準的な難易度のコースです。"),
    N_("比較的難易度の難しいコースです。"),
    N_("メインメニューへ戻ります。"),
};

constexpr uint8_t kLatchUp = 1;
constexpr uint8_t kLatchDown = 2;
constexpr int kItemTop = 230;
constexpr int kItemSpacing = 50;

// Kept at namespace scope because PlayScene gets only its address, cast to an integer.
PlayStartRecord playStart;

void EnterTitle(intptr_t param) {
    currentScene = TitleScene;
    DebugLog("[title]");
    TitleState& t = titleState;
    // Only the music fade survives the reset: with param 2 it stays as it was, otherwise it is
    // zeroed below as the music restarts.
    const int32_t keptFade = t.bgmFade;
    t = {};
    t.courseItem = kCourseNormal;
    t.bgmFade = keptFade;
    LoadPictureSet(kTitlePictureSet, false);
    if (param != 2) {
        StopBgm();
        t.bgmFade = 0;
        StartBgmTrack(0);
    }
}

void StartDemonstration() {
    TitleState& t = titleState;
    t.idleFrames = 0;
    t.menuItem = kTitleDemo;
    t.leaving = 1;
    // A fade of 1 starts the music fade that RunFrame steps up to kBgmFadeEnd.
    t.bgmFade = 1;
    TileTransition(kTileCover, 1);
}

// Moves the cursor of the list on screen once per press of up or down; answers false when the
// idle time ran out and the demonstration was started instead.
bool HandleDirections(uint8_t& cursor) {
    TitleState& t = titleState;
    if (InputQuery(INPUT_UP)) {
        // Acting only on a change of latch makes a held key move the cursor once; the cursor stays
        // within 0..3, and a press at either end makes no sound.
        if (t.keyLatch != kLatchUp) {
            t.keyLatch = kLatchUp;
            t.idleFrames = 0;
            if (cursor > 0) {
                PlayEffect(WAV_MENU_SELECT);
                --cursor;
            }
        }
    } else if (InputQuery(INPUT_DOWN)) {
        if (t.keyLatch != kLatchDown) {
            t.keyLatch = kLatchDown;
            t.idleFrames = 0;
            if (cursor < 3) {
                PlayEffect(WAV_MENU_SELECT);
                ++cursor;
            }
        }
    } else {
        // Only frames with neither up nor down count as idle; demowait times 60 is compared in 64
        // bits so the product can't wrap.
        ++t.idleFrames;
        t.keyLatch = kLatchNone;
        if (uint64_t(t.idleFrames) > uint64_t(Settings.demowait) * 60) {
            StartDemonstration();
            return false;
        }
    }
    return true;
}

void HandleInput() {
    TitleState& t = titleState;
    InputQuery(INPUT_POLL);
    const bool mainMenu = t.menuState == kTitleMain;
    // The conditional picks which cursor the press moves; false means the demonstration has
    // started, so shot and pause are skipped this frame.
    if (!HandleDirections(mainMenu ? t.menuItem : t.courseItem)) return;

    if (InputQuery(INPUT_SHOT)) {
        t.idleFrames = 0;
        PlayEffect(WAV_MENU_DECIDE);
        if (mainMenu) {
            switch (t.menuItem) {
            case kTitleStory:
                t.menuState = kTitleOpeningCourses;
                t.courseItem = kCourseNormal;
                t.crossFade = 0;
                break;
            case kTitleRanking:
            case kTitleMusicRoom:
                t.leaving = 1;  // the title music plays on
                break;
            case kTitleExit:
                t.leaving = 1;
                t.bgmFade = 1;
                break;
            }
        } else if (t.courseItem != kCourseReturn) {
            // A course leaves menuItem at kTitleStory, so once this prepared cover finishes,
            // RunFrame starts play with courseItem as the course.
            TileTransition(kTileCover, 1);
            t.bgmFade = 1;
            t.leaving = 1;
        } else {
            t.menuState = kTitleClosingCourses;
            t.crossFade = 0;
        }
    } else if (InputQuery(INPUT_PAUSE)) {
        t.idleFrames = 0;
        if (mainMenu) {
            // On the main list pause only moves the cursor to EXIT, silently; on the course list
            // it goes back like RETURN.
            t.menuItem = kTitleExit;
        } else {
            PlayEffect(WAV_MENU_DECIDE);
            t.menuState = kTitleClosingCourses;
            t.crossFade = 0;
        }
    }
}

void DrawList(const PictureId* items, int cursor, int alpha) {
    for (int i = 0; i < 4; ++i) {
        // Items other than the cursor's are drawn at half the alpha.
        const int a = i == cursor ? alpha : alpha / 2;
        Sprite(items[i], 320 - pictureWidth[items[i]] / 2, kItemTop + kItemSpacing * i, AlphaColor(uint32_t(a)));
    }
}

// Draws both lists while they change places and advances the cross-fade.
void CrossFade(const PictureId* from, int fromCursor, const PictureId* to, int toCursor, uint8_t endState) {
    TitleState& t = titleState;
    DrawList(from, fromCursor, 255 - t.crossFade);
    DrawList(to, toCursor, t.crossFade);
    // Steps of 16 reach 256 on the 16th frame and end the fade, so the drawn levels run 0, 16, ...
    // 240.
    t.crossFade += 16;
    if (t.crossFade >= 255) {
        t.menuState = endState;
        t.crossFade = 0;
    }
}

void Draw() {
    TitleState& t = titleState;
    const uint32_t a = uint32_t(t.alpha);
    DrawMenuBackground(t.frameCounter, a, a);
    Sprite(PIC_LOGO_VOLLEYBREAKER, 80, 81, AlphaColor(a));
    Sprite(PIC_ALLRIGHT, 636 - pictureWidth[PIC_ALLRIGHT], 478 - pictureHeight[PIC_ALLRIGHT], AlphaColor(a));

    const bool listShown = t.menuState == kTitleMain || t.menuState == kTitleCourses;
    if (!t.leaving && t.alpha == 255 && listShown) {
        // The min keeps the index at most 3, inside the four help lines.
        const std::string& help = t.menuState == kTitleMain ? kMainHelp[std::min<int>(t.menuItem, 3)]
                                                             : kCourseHelp[std::min<int>(t.courseItem, 3)];
        MenuText(kFontMedium, help, 8, 449, kOpaque);
    }

    switch (t.menuState) {
    case kTitleMain:
        DrawList(kMainItems, t.menuItem, t.alpha);
        break;
    case kTitleCourses:
        DrawList(kCourseItems, t.courseItem, t.alpha);
        break;
    case kTitleOpeningCourses:
        CrossFade(kMainItems, t.menuItem, kCourseItems, t.courseItem, kTitleCourses);
        break;
    case kTitleClosingCourses:
        CrossFade(kCourseItems, t.courseItem, kMainItems, t.menuItem, kTitleMain);
        break;
    }
}

bool CoversScreenOnLeaving() { return titleState.menuItem == kTitleStory || titleState.menuItem == kTitleDemo; }

void RunFrame(platform::Window& window) {
    TitleState& t = titleState;
    const bool listShown = t.menuState == kTitleMain || t.menuState == kTitleCourses;
    // Input is read only when fully faded in, not leaving and not mid cross-fade.
    if (!t.leaving && t.alpha == 255 && listShown) HandleInput();

    Draw();

    ++t.frameCounter;
    t.angleCounter = (t.angleCounter + 1) % 360;

    if (!t.leaving) {
        t.alpha = std::min(t.alpha + kMenuFadeInStep, 255);
    } else if (t.alpha > 0) {
        t.alpha -= kMenuFadeOutStep;
        // The cover prepared on selection advances, drawn over the fading title, while alpha
        // falls.
        if (CoversScreenOnLeaving()) TileTransition(kTileCover, 0);
    }

    // The music fades only once a fade was started (above 0) and while the title is still the
    // current scene; the volume is the negated fade level.
    if (t.bgmFade > 0 && t.bgmFade < kBgmFadeEnd && currentScene == TitleScene) {
        t.bgmFade = std::min(t.bgmFade + kBgmFadeStep, kBgmFadeEnd);
        SetBgmVolume(-t.bgmFade);
    }

    if (!t.leaving || t.alpha > 0) return;
    // The last fade step may leave alpha below 0.
    t.alpha = 0;
    switch (t.menuItem) {
    case kTitleStory:
    case kTitleDemo:
        // The title stays on, black, until the tiles cover the screen.
        if (TileTransition(kTileCover, 0) == 2) {
            // The mode is kDemonstrationMode for the demonstration, else 1; the course is the
            // course list's cursor.
            playStart = {t.menuItem == kTitleDemo ? kDemonstrationMode : int16_t(1), int16_t(t.courseItem), 0};
            PlayScene(window, reinterpret_cast<intptr_t>(&playStart));
        }
        break;
    case kTitleRanking:
        RankingScene(window, 1);
        break;
    case kTitleMusicRoom:
        MusicRoomScene(window, 1);
        break;
    case kTitleExit:
        ProgramExitScene(window, 1);
        break;
    }
}

}  // namespace

void TitleScene(platform::Window& window, intptr_t param) {
    if (param != 0) {
        EnterTitle(param);
        return;
    }
    RunFrame(window);
}
