/*
 * Runs the music-room menu: tracks listed in columns, a blinking cursor, the selected track's
 * comment, and a fade between tunes. A nonzero call resets musicRoomState; each later call with
 * zero reads input once the screen is fully faded in, draws, then steps the music fade. Choosing a
 * track stores it as pending and starts the fade, and SwitchMusic starts it once the old music is
 * silent. Cancelling fades the screen out, then hands over to the title scene.
 */
#include "scenes/music_room.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "services/debug_log.h"
#include "services/frame.h"
#include "game/sprite.h"
#include "graphics/picture_sets.h"
#include "input/input.h"
#include "scenes/menu_common.h"
#include "scenes/title.h"
#include "sound/sound.h"
#include "services/translation.h"

MusicRoomState musicRoomState;

namespace {

// TRANSLATORS: the music room's comment on a tune, in the lower window: medium font, lines of
// 538 pixels at most, 6 lines in English (7 in Japanese); "\n" breaks the lines, nothing breaks
// them for you.
const ShownText kComments[kMusicTrackCount] = {
    N_(
    "オープニング画面の曲です。\n\nゲームの始まりということで、旅立つ前の期待や不安というものを\nイメージしました。\n"
    "基本的なメロディのモチーフは一つで、それを発展させていっています。"),
    N_("狐飛(ステージ１)のテーマです。\n\n曲名は第一次大戦中のドイツの撃墜王の異称より。\n"
    "ロック系のバンドがやるような似非ジャズ風ロックを狙ってみましたが、\nバンドでやるにはしんどそうな曲になってしまいました。\n"
    "途中のピアノが激しく、かつリズミカルな感じで個人的にはお気に入り\nです。"),
    N_("勾玉(ステージ２)のテーマです。\n\n小さな物体がちょこまか動き回るようなイメージです。\n"
    "ブレイクの後に出てくるリードのフレーズは、それぞれギターっぽい\n雰囲気で作ってみました。チョーキング＋ペンタトニックな感じで。"),
    N_("三ッ泥(ステージ３)のテーマです。\n\nイメージは、宇宙空間や巨大な廃墟内でのドッグファイト。\n"
    "途中の静かになる場所は、闘いの仕切り直しみたいな感じです。"),
};
// TRANSLATORS: the music room's help line, bottom of the screen, medium font, 620 pixels.
const ShownText kHelp = N_("↑↓で選び、SHOTキーで再生。キャンセルでタイトルへ戻る。");
// The titles as strings, so the text cache and the observers see one object per title.
std::string trackTitles[kMusicTrackCount];

// Left and right jump a whole column of nine, and only to an index that exists.
constexpr int kColumnLength = 9;
constexpr uint8_t kLatchUp = 1;
constexpr uint8_t kLatchDown = 2;
constexpr uint8_t kLatchLeft = 3;
constexpr uint8_t kLatchRight = 4;
constexpr uint8_t kLatchShot = 5;
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kYellow = 0x00FFFF00u;

// Puts the low byte of alpha in the top byte over a 0x00RRGGBB colour; alpha 255 with kYellow
// gives 0xFFFFFF00.
uint32_t WithAlpha(uint32_t rgb, int alpha) { return uint32_t(alpha & 0xFF) << 24 | rgb; }

void Enter() {
    currentScene = MusicRoomScene;
    DebugLog("[music room]");
    MusicRoomState& m = musicRoomState;
    m = {};
    // Set after the reset, because 0 would name track 0 as pending.
    m.pendingTrack = -1;
    for (int i = 0; i < kMusicTrackCount; ++i)
        if (trackTitles[i].empty()) trackTitles[i] = musicTracks[i].title;
    LoadPictureSet(kMusicRoomPictureSet, false);
}

void MoveSelection(int to) {
    MusicRoomState& m = musicRoomState;
    PlayEffect(WAV_MENU_SELECT);
    m.selection = uint8_t(to);
    // Restarting the blink at a quarter turn shows the cursor at its brightest, 127 + 127 = 254,
    // the moment it lands.
    m.cursorAngle = std::numbers::pi / 2;
}

// Acts on `latch` once per press: true when the input is held.
bool Pressed(uint8_t code, uint8_t latch, bool& act) {
    // Answers true while the key is held, but sets act only when this latch differs from the last
    // one, so a held key acts on its first frame alone.
    if (!InputQuery(code)) return false;
    act = musicRoomState.keyLatch != latch;
    musicRoomState.keyLatch = latch;
    return true;
}

void HandleInput() {
    MusicRoomState& m = musicRoomState;
    InputQuery(INPUT_POLL);
    const int selection = m.selection;
    bool act = false;
    // The chain stops at the first held key, so up masks the rest; the latch clears only when none
    // of the five is held.
    if (Pressed(INPUT_UP, kLatchUp, act)) {
        if (act && selection > 0) MoveSelection(selection - 1);
    } else if (Pressed(INPUT_DOWN, kLatchDown, act)) {
        if (act && selection < kMusicTrackCount - 1) MoveSelection(selection + 1);
    } else if (Pressed(INPUT_LEFT, kLatchLeft, act)) {
        if (act && selection >= kColumnLength) MoveSelection(selection - kColumnLength);
    } else if (Pressed(INPUT_RIGHT, kLatchRight, act)) {
        if (act && selection < kMusicTrackCount - kColumnLength) MoveSelection(selection + kColumnLength);
    } else if (Pressed(INPUT_SHOT, kLatchShot, act)) {
        if (act) {
            PlayEffect(WAV_MENU_DECIDE);
            m.pendingTrack = m.nowPlaying = selection;
            m.cursorAngle = std::numbers::pi / 2;
            m.bgmFade = 1;  // a fade already running starts over
        }
    } else {
        m.keyLatch = kLatchNone;
    }
    if (InputQuery(INPUT_PAUSE)) {
        PlayEffect(WAV_MENU_DECIDE);
        m.leaving = 1;
        if (m.nowPlaying != 0) m.bgmFade = 1;
    }
}

void Draw() {
    MusicRoomState& m = musicRoomState;
    const int a = m.alpha;
    DrawMenuBackground(m.frameCounter, uint32_t(a / 2), uint32_t(a / 2));
    Sprite(PIC_MUSICROOM_TITLE, CenteredX(PIC_MUSICROOM_TITLE), 15, AlphaColor(uint32_t(a)));
    if (!m.leaving && a == 255) MenuText(kFontMedium, kHelp, 10, 458, kOpaque);
    Sprite(PIC_WINDOW_MUSICROOM1, CenteredX(PIC_WINDOW_MUSICROOM1), 60, AlphaColor(uint32_t(a)));
    Sprite(PIC_WINDOW_MUSICROOM2, CenteredX(PIC_WINDOW_MUSICROOM2), 270, AlphaColor(uint32_t(a)));

    const int listLeft = 41 + CenteredX(PIC_WINDOW_MUSICROOM1);
    const int commentLeft = CenteredX(PIC_WINDOW_MUSICROOM2) + 31;
    for (int i = 0; i < kMusicTrackCount; ++i) {
        const int x = (i / kColumnLength) * 200 + listLeft;
        const int y = (i % kColumnLength) * 18 + 81;
        if (i == m.selection) {
            // A step of pi/30 a frame gives one blink every 60 frames; the cursor's alpha swings
            // between 0 and 254 but never exceeds the screen's fade level.
            m.cursorAngle += std::numbers::pi / 30;
            if (m.cursorAngle >= 2 * std::numbers::pi) m.cursorAngle -= 2 * std::numbers::pi;
            const int cursorAlpha = std::min(a, int(127 + 127 * std::sin(m.cursorAngle)));
            Sprite(PIC_SELECT, x - 20, y, AlphaColor(uint32_t(cursorAlpha)));
            MenuText(kFontMedium, kComments[i], commentLeft, 297, WithAlpha(kWhite, a));
        }
        MenuText(kFontMedium, trackTitles[i], x, y, WithAlpha(i == m.nowPlaying ? kYellow : kWhite, a));
    }
    ++m.frameCounter;
}

void SwitchMusic() {
    MusicRoomState& m = musicRoomState;
    // Works only while a fade is in progress (1 to 9999) and this scene is still the current one.
    if (m.bgmFade <= 0 || m.bgmFade >= kBgmFadeEnd || currentScene != MusicRoomScene) return;
    // From 1 it grows by 167 a frame and passes 10000 on the 60th step (1 + 60 × 167 = 10021),
    // which is clamped.
    m.bgmFade += kBgmFadeStep;
    if (m.bgmFade >= kBgmFadeEnd) {
        m.bgmFade = kBgmFadeEnd;
        StopBgm();
        if (m.pendingTrack != -1) {
            // Clearing the fade lets the new track start at volume 0 rather than -10000, and ends
            // the fade for later frames.
            m.bgmFade = 0;
            StartBgmTrack(m.pendingTrack);
            m.pendingTrack = -1;
        }
    }
    SetBgmVolume(-m.bgmFade);
}

void RunFrame(platform::Window& window) {
    MusicRoomState& m = musicRoomState;
    // Input waits until the screen is fully faded in, so no key acts while it fades in or out.
    if (!m.leaving && m.alpha == 255) HandleInput();
    Draw();
    SwitchMusic();
    m.angleCounter = (m.angleCounter + 1) % 360;

    if (!m.leaving) {
        m.alpha = std::min(m.alpha + kMenuFadeInStep, 255);
        return;
    }
    m.alpha -= kMenuFadeOutStep;
    if (m.alpha > 0) return;
    m.alpha = 0;
    // The title restarts its track unless that track is what plays now.
    TitleScene(window, m.nowPlaying != 0 || m.pendingTrack != -1 ? 1 : 2);
}

}  // namespace

const char* TrackComment(int track) {
    if (track < 0 || track >= kMusicTrackCount) return "";
    return kComments[track].str().c_str();
}

void MusicRoomScene(platform::Window& window, intptr_t param) {
    // A nonzero call only resets state and loads pictures; nothing is drawn until the next call
    // with 0.
    if (param != 0) {
        Enter();
        return;
    }
    RunFrame(window);
}
