/*
 * Defines the scenes' picture lists, each ended by -1, and loads a list into the shared texture
 * table. Without the loading screen, LoadPictureSet frees every texture. With it, it presents one
 * loading frame and frees only the textures the new set does not list. It then loads each listed
 * id from the picture pack and leaves a new frame open with the loading screen drawn.
 * currentPictureSet records the set so a display reset can reload it. The play set can be changed:
 * its first part is fixed, and stagePicturePos marks where a boss's pictures are added.
 */
#include "graphics/picture_sets.h"

#include "services/debug_log.h"
#include "services/frame.h"
#include "services/settings.h"
#include "graphics/display.h"
#include "graphics/data_pack.h"
#include "graphics/draw.h"
#include "platform/video/image_file.h"

// LoadPictureSet uses this set when it is given a null set.
const PictureId kOpeningLogoPictureSet[] = {PIC_LOADING_BACK, PIC_LOADING_TALBRENLOGO_COLOR, -1};

// Only the ids before the -1 are loaded, in the order listed.
const PictureId kTitlePictureSet[] = {
    PIC_TITLE_HAIKEI_WALL, PIC_TITLE_HAIKEI_BOLL,     PIC_ALLRIGHT,        PIC_LOGO_VOLLEYBREAKER,
    PIC_TITLE_MOZI_STORY,  PIC_TITLE_MOZI_RANKING,    PIC_TITLE_MOZI_MUSICROOM, PIC_TITLE_MOZI_EXIT,
    PIC_TITLE_EASY,        PIC_TITLE_NORMAL,          PIC_TITLE_HARD,      PIC_TITLE_RETURN,
    // Drawn by the screen transition and the loading screen.
    PIC_CHANGEVIEW_BLACK,  PIC_CHANGEVIEW_GREEN,      PIC_CHANGEVIEW_WHITE, PIC_LOADING_MOZI,
    -1,
};

// Shares both background pictures and PIC_SELECT with other sets, so these stay loaded when
// switching with the loading screen shown.
const PictureId kMusicRoomPictureSet[] = {
    PIC_TITLE_HAIKEI_WALL, PIC_TITLE_HAIKEI_BOLL, PIC_MUSICROOM_TITLE, PIC_WINDOW_MUSICROOM1,
    PIC_WINDOW_MUSICROOM2, PIC_SELECT,            -1,
};

// Includes both digit sizes and the bonus lettering used on the battle-end screen, plus
// PIC_MAIN_COURSE.
const PictureId kRankingPictureSet[] = {
    PIC_TITLE_HAIKEI_WALL, PIC_TITLE_HAIKEI_BOLL, PIC_RANKING_TITLE, PIC_WINDOW_RANKING1, PIC_WINDOW_RANKING2,
    PIC_SELECT,
    PIC_BATTLEEND_MOZI_0, PIC_BATTLEEND_MOZI_1, PIC_BATTLEEND_MOZI_2, PIC_BATTLEEND_MOZI_3, PIC_BATTLEEND_MOZI_4,
    PIC_BATTLEEND_MOZI_5, PIC_BATTLEEND_MOZI_6, PIC_BATTLEEND_MOZI_7, PIC_BATTLEEND_MOZI_8, PIC_BATTLEEND_MOZI_9,
    PIC_BATTLEEND_MOZI_COMMA, PIC_BATTLEEND_MOZI_EQUAL, PIC_BATTLEEND_MOZI_LIFEBONUS,
    PIC_BATTLEEND_MOZI_SMALL0, PIC_BATTLEEND_MOZI_SMALL1, PIC_BATTLEEND_MOZI_SMALL2, PIC_BATTLEEND_MOZI_SMALL3,
    PIC_BATTLEEND_MOZI_SMALL4, PIC_BATTLEEND_MOZI_SMALL5, PIC_BATTLEEND_MOZI_SMALL6, PIC_BATTLEEND_MOZI_SMALL7,
    PIC_BATTLEEND_MOZI_SMALL8, PIC_BATTLEEND_MOZI_SMALL9,
    PIC_BATTLEEND_MOZI_SMALLCOLON, PIC_BATTLEEND_MOZI_SMALLHIT, PIC_BATTLEEND_MOZI_SMALLMINUS,
    PIC_BATTLEEND_MOZI_SMALLX, PIC_BATTLEEND_MOZI_SMALLPLUS, PIC_BATTLEEND_MOZI_TIMEBONUS,
    PIC_MAIN_COURSE,
    -1,
};

// The pictures every stage shares; the stage's own follow PIC_LOADING_MOZI. The counter-shot
// fragments animate through all three PIC_COUNTERSHOT_1 frames, so all three are loaded.
#define KESTOVAR_PLAY_PICTURES_FIXED                                                                               \
    PIC_JINBUTU_KM_1, PIC_JINBUTU_KM_2, PIC_JINBUTU_KM_3, PIC_JINBUTU_KM_4, PIC_JINBUTU_KM_5,                      \
        PIC_DEVOROZ_DEFAULT_01, PIC_DEVOROZ_DEFAULTSKART_01, PIC_DEVOROZ_DEFAULTSKART_02,                          \
        PIC_DEVOROZ_DEFAULTSKART_03, PIC_DEVOROZ_HEAD_01, PIC_DEVOROZ_HEAD_02, PIC_DEVOROZ_HEAD_03,                \
        PIC_DEVOROZ_LEFT_01, PIC_DEVOROZ_LEFTSKART_01, PIC_DEVOROZ_LEFTSKART_02, PIC_DEVOROZ_LEFTSKART_03,         \
        PIC_DEVOROZ_RIFLE_01, PIC_DEVOROZ_RIFLE_02, PIC_DEVOROZ_RIFLE_03, PIC_DEVOROZ_RIFLEFLASH_01,               \
        PIC_DEVOROZ_RIFLEFLASH_02, PIC_DEVOROZ_RIGHT_01, PIC_DEVOROZ_RIGHTSKART_01, PIC_DEVOROZ_RIGHTSKART_02,     \
        PIC_DEVOROZ_RIGHTSKART_03, PIC_DEVOROZ_WING, PIC_BOSS_DEATH_BAKUHA, PIC_DODODE3, PIC_SHOT_DEVOROZ1_01,     \
        PIC_SHOT_DEVOROZ1_02, PIC_COUNTERSHOT_1_01, PIC_COUNTERSHOT_1_02, PIC_COUNTERSHOT_1_03, PIC_HIT_01,        \
        PIC_HIT_02, PIC_HIT_03, PIC_HIT_04, PIC_BAKU1, PIC_BAKU2, PIC_BAKU3, PIC_BAKU4, PIC_BAKU5, PIC_BAKU6,      \
        PIC_BAKU7, PIC_BAKU8, PIC_BAKU9, PIC_BAKUA, PIC_BIGBAKU1, PIC_BIGBAKU2, PIC_BIGBAKU3, PIC_BIGBAKU4,        \
        PIC_BIGBAKU5, PIC_BIGBAKU6, PIC_BIGBAKU7, PIC_BIGBAKU8, PIC_BIGBAKU9, PIC_BIGBAKUA, PIC_SHOT_BOSS1_1_01,   \
        PIC_SHOT_BOSS1_1_02, PIC_SHOT_BOSS1_2_01, PIC_SHOT_BOSS1_2_02, PIC_SHOT_BOSS1_3_01, PIC_SHOT_BOSS1_3_02,   \
        PIC_KAIWA_WINDOW_MAIN, PIC_DODODE, PIC_KAIWA_DEVOROZ1, PIC_KAIWA_DEVOROZ2, PIC_KAIWA_DEVOROZ3,             \
        PIC_KAIWA_DEVOROZ4, PIC_KAIWA_DEVOROZ5, PIC_KAIWA_WINDOW_STAGE, PIC_FAITH_DEVOROZ, PIC_METER_POWER,        \
        PIC_MOZI_SCORE, PIC_MOZI_SCORE0, PIC_MOZI_SCORE1, PIC_MOZI_SCORE2, PIC_MOZI_SCORE3, PIC_MOZI_SCORE4,       \
        PIC_MOZI_SCORE5, PIC_MOZI_SCORE6, PIC_MOZI_SCORE7, PIC_MOZI_SCORE8, PIC_MOZI_SCORE9, PIC_METER_POWER_BOSS, \
        PIC_METER_WAKU_POWER, PIC_BATTLEEND_MOZI_BIG0, PIC_BATTLEEND_MOZI_BIG1, PIC_BATTLEEND_MOZI_BIG2,           \
        PIC_BATTLEEND_MOZI_BIG3, PIC_BATTLEEND_MOZI_BIG4, PIC_BATTLEEND_MOZI_BIG5, PIC_BATTLEEND_MOZI_BIG6,        \
        PIC_BATTLEEND_MOZI_BIG7, PIC_BATTLEEND_MOZI_BIG8, PIC_BATTLEEND_MOZI_BIG9,                                 \
        PIC_METER_POWER_BOSSSTOCK_WAKU, PIC_METER_POWER_BOSSSTOCK, PIC_MAIN_COURSE, PIC_PAUSEBACK, PIC_MOZI_EXIT,  \
        PIC_MOZI_NO, PIC_MOZI_YES, PIC_SELECT, PIC_MOZI_FIGHT, PIC_MOZI_READY, PIC_BATTLEEND_MOZI_0,               \
        PIC_BATTLEEND_MOZI_1, PIC_BATTLEEND_MOZI_2, PIC_BATTLEEND_MOZI_3, PIC_BATTLEEND_MOZI_4,                    \
        PIC_BATTLEEND_MOZI_5, PIC_BATTLEEND_MOZI_6, PIC_BATTLEEND_MOZI_7, PIC_BATTLEEND_MOZI_8,                    \
        PIC_BATTLEEND_MOZI_9, PIC_BATTLEEND_MOZI_BIG_CONMA, PIC_BATTLEEND_MOZI_COMMA, PIC_BATTLEEND_MOZI_EQUAL,    \
        PIC_BATTLEEND_MOZI_LIFEBONUS, PIC_BATTLEEND_MOZI_RESULT, PIC_BATTLEEND_MOZI_SMALL0,                        \
        PIC_BATTLEEND_MOZI_SMALL1, PIC_BATTLEEND_MOZI_SMALL2, PIC_BATTLEEND_MOZI_SMALL3,                           \
        PIC_BATTLEEND_MOZI_SMALL4, PIC_BATTLEEND_MOZI_SMALL5, PIC_BATTLEEND_MOZI_SMALL6,                           \
        PIC_BATTLEEND_MOZI_SMALL7, PIC_BATTLEEND_MOZI_SMALL8, PIC_BATTLEEND_MOZI_SMALL9,                           \
        PIC_BATTLEEND_MOZI_SMALLCOLON, PIC_BATTLEEND_MOZI_SMALLHIT, PIC_BATTLEEND_MOZI_SMALLMINUS,                 \
        PIC_BATTLEEND_MOZI_SMALLX, PIC_BATTLEEND_MOZI_SMALLPLUS, PIC_BATTLEEND_MOZI_TIMEBONUS,                     \
        PIC_BATTLEEND_MOZI_TOTAL, PIC_BATTLEEND_WINDOW, PIC_BATTLEEND_WINDOW2, PIC_CHANGEVIEW_BLACK,               \
        PIC_CHANGEVIEW_GREEN, PIC_CHANGEVIEW_WHITE, PIC_LOADING_MOZI

namespace {
// A separate copy of the shared list, so its length and last entry can be checked at compile time.
constexpr PictureId kPlayFixed[] = {KESTOVAR_PLAY_PICTURES_FIXED};
// Adding or removing a picture in the macro without changing kPlayPictureSetFixed fails the build.
static_assert(sizeof kPlayFixed / sizeof kPlayFixed[0] == kPlayPictureSetFixed);
// The shared part must end with PIC_LOADING_MOZI, because the stage's own pictures are placed
// right after it.
static_assert(kPlayFixed[kPlayPictureSetFixed - 1] == PIC_LOADING_MOZI);
}  // namespace

// Until a boss installs its pictures the set ends after the shared part.
PictureId playPictureSet[kPlayPictureSetCapacity] = {KESTOVAR_PLAY_PICTURES_FIXED, -1};
// Starts at the first free slot after the shared part, index 144. This is also where the -1 end
// marker sits until boss pictures are added.
int stagePicturePos = kPlayPictureSetFixed;

namespace {

// No set is longer than the play set's room; a set that lost its -1 ends there.
bool InSet(const PictureId* set, PictureId id) {
    // A linear scan. When freeing, it runs once per loaded texture, so the work is up to the
    // number of textures times the set's length.
    for (int i = 0; i < kPlayPictureSetCapacity && set[i] != -1; ++i)
        if (set[i] == id) return true;
    return false;
}

void LogWithName(const char* message, const char* name) {
    DebugLog(message);
    DebugLog(name);
}

// Frees only the texture; the recorded width and height stay in place.
void ReleasePicture(int id) {
    pictureTexture[id].reset();
    // Names are logged only at debug level 2 or higher.
    if (debugLevel >= 2) LogWithName("以下のリソースは開放します：", surfaces[id]);
}

// White tiles over the whole screen and the loading lettering in the bottom right corner.
void DrawLoadingScreen() {
    // Tiles placed in 32-pixel steps over 640 by 480 make a 20 by 15 grid.
    for (int y = 0; y < 480; y += 32)
        for (int x = 0; x < 640; x += 32) DrawPicture(PIC_CHANGEVIEW_WHITE, static_cast<float>(x), static_cast<float>(y));
    // The picture is aligned to the right and bottom edges by subtracting its loaded size; for
    // example, a 200 by 40 picture lands at (440, 440).
    DrawPicture(PIC_LOADING_MOZI, static_cast<float>(640 - pictureWidth[PIC_LOADING_MOZI]),
                static_cast<float>(480 - pictureHeight[PIC_LOADING_MOZI]));
}

// Opens a scene and the sprite batch, then clears to opaque black. It does nothing without a
// device.
void BeginLoadingFrame() {
    if (!pDevice) return;
    pDevice->BeginScene();
    if (pSprite) pSprite->Begin();
    pDevice->Clear(0xFF000000u);
}

}  // namespace

void ClearAllPictures() {
    DebugLog("リソースをクリアしています");
    // Goes from the highest id down, freeing each loaded texture and, at debug level 2, logging
    // the ids that had none.
    for (int id = NUMSURFACES - 1; id >= 0; --id) {
        if (pictureTexture[id])
            ReleasePicture(id);
        else if (debugLevel >= 2)
            LogWithName("以下のリソースは開放しません：", surfaces[id]);
    }
    DebugLog("リソースクリア完了");
}

int32_t LoadPictureSet(const PictureId* set, bool showLoading) {
    DebugLog("画像データセットの読み込み準備");
    // A null set falls back to the opening-logo set, and that set is what gets recorded as
    // current.
    if (set == nullptr) set = kOpeningLogoPictureSet;
    // Nothing is drawn at all: not even the loading screen, whose frame would be left open.
    if (drawingOff) showLoading = false;

    // When shown, the loading screen goes up before anything is freed, so it is still drawn while
    // the pictures it needs are loaded.
    if (showLoading) {
        // The loading screen must reach the screen even on a frame the half-rate option skips.
        if (Settings.fps30 && drawFrame == 0) {
            if (pDevice) pDevice->BeginScene();
            drawFrame = 1;
            if (pSprite) pSprite->Begin();
            if (pDevice) pDevice->Clear(0xFF000000u);
        }
        DebugLog("ローディング画像表示(1)");
        DrawLoadingScreen();
        // Closing the batch and scene and presenting puts the loading screen on screen while
        // loading runs.
        if (pSprite) pSprite->End();
        if (pDevice) {
            pDevice->EndScene();
            pDevice->Present();
        }

        DebugLog("不要リソース解放");
        // Textures the new set lists stay loaded, and LoadPicture then skips them. Every other
        // loaded texture is freed.
        for (int id = NUMSURFACES - 1; id >= 0; --id) {
            if (!pictureTexture[id]) continue;
            if (InSet(set, static_cast<PictureId>(id))) {
                if (debugLevel >= 2) LogWithName("以下のリソースは開放しません：", surfaces[id]);
            } else {
                ReleasePicture(id);
            }
        }
    } else {
        // Without the loading screen, every texture is freed, including ones the new set loads
        // again.
        ClearAllPictures();
    }

    // Recorded before loading, so the set stays current even when some pictures fail.
    currentPictureSet = set;
    DebugLog("画像データセットの読み込み開始");
    int32_t result = 0;
    // Stays in scope for the whole loading loop and is destroyed when the function returns.
    const PackSession pack(platform::DataFilePath(kPicturePackFile));
    // Uses the same 256-entry limit as InSet. A failure does not stop the loop, so the remaining
    // pictures still load.
    for (int i = 0; i < kPlayPictureSetCapacity && set[i] != -1; ++i) {
        const int32_t loaded = LoadPicture(set[i]);
        // A later failure overwrites an earlier one. For example, if one picture returns -1 and a
        // later one returns kD3DXERR_INVALIDDATA, the latter is returned.
        if (loaded != 0) result = loaded;
    }
    DebugLog("画像データセットの読み込み完了");

    if (showLoading) {
        // Left open: the frame loop ends and presents this scene when the calling scene returns.
        BeginLoadingFrame();
        // Forcing drawFrame to 1 lets the rest of this frame draw even under the half-rate option.
        drawFrame = 1;
        DebugLog("ローディング画像表示(2)");
        DrawLoadingScreen();
    }
    // The result is 0 only when every listed picture loaded or was already loaded.
    return result;
}
