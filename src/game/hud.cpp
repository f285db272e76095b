/*
 * Draws the top HUD and the play scene's captions from the battle record: stock, score, the
 * player's and boss's meters, the time in seconds and the course, plus READY/FIGHT, the pause
 * window and the demonstration banner. Each meter shrinks by cutting columns off the right of its
 * picture and is drawn turned by plus or minus pi/4. The captions zoom and fade through one shared
 * helper. The extra-life notice is the only place that writes state: it advances extendTimer on
 * each frame it is drawn and clears it after 300 frames.
 */
#include "game/hud.h"

#include <algorithm>
#include <numbers>
#include <string>

#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/sprite.h"
#include "services/translation.h"

namespace {

constexpr int kMeterColumns = 153;
constexpr int kLifeSlots = 4;
constexpr int kScoreDigits = 7;
constexpr int kReadyZoom = 20;
constexpr int kPauseZoom = 30;
constexpr double kReadyY = 245;
constexpr int kExtendFly = 30;
constexpr int kExtendShow = 300;

// TRANSLATORS: flies out of the life stock when a life is won, top left, medium font, 120 pixels.
const ShownText kExtendText = N_("ＥＸＴＥＮＤ！");
// TRANSLATORS: shown during the title's demonstration play, medium font, 200 pixels.
const ShownText kDemoText = N_("デモンストレーション中");
const std::string& ExtendText() { return kExtendText; }
const std::string& DemoText() { return kDemoText; }


// The meters cut k columns from the right of their picture.
platform::IntRect MeterSource(int id, int k) { return {0, 0, std::max(0, W(id) - k), H(id)}; }

void DrawExtendNotice() {
    if (battle.extendTimer <= 0) return;
    // Example: extendTimer 1 gives n = 1 and f = 29, so the icon is about 20.3 times its size at
    // alpha 132. From timer 30 on, f is 0 and the icon rests at x = 14 × (stock − 1), the slot of
    // the new life, at alpha 248.
    const int n = std::min(battle.extendTimer, kExtendFly);
    const int f = kExtendFly - n;
    const int w = W(PIC_METER_POWER_BOSSSTOCK);
    const int h = H(PIC_METER_POWER_BOSSSTOCK);
    const double scale = 1 + 20.0 * f / kExtendFly;
    // Shifting left and up by 10 × size × f / 30 keeps the centre of the icon, grown by 20 × f /
    // 30, on the centre of its slot.
    const double x = 14.0 * battle.stock - 14 - 10.0 * w * f / kExtendFly;
    const double y = 23 - 10.0 * h * f / kExtendFly;
    SpriteScaled(PIC_METER_POWER_BOSSSTOCK, scale, x, y, AlphaColor(uint32_t(128 + 4 * n)));
    BattleText(kFontMedium, ExtendText(), 5, 35, kOpaque);
    // The text stays until the timer passes 300. Then the notice is cleared until the next extra
    // life sets the timer to 1.
    if (++battle.extendTimer > kExtendShow) battle.extendTimer = 0;
}

double ReadyX(int16_t picture) { return 320 - W(picture) / 2; }

}  // namespace

void DrawHudPortrait() { Sprite(PIC_FAITH_DEVOROZ, 0, 0); }

void DrawPlayerMeter() {
    // Example: damage 50 cuts int(76.5) = 76 columns and places the shortened meter at x = int(1.4
    // × 76 + 70) = 176.
    const int k = int(battle.damage * kMeterColumns / 100);
    const platform::IntRect source = MeterSource(PIC_METER_POWER, k);
    const platform::Vec2 center{0, 0};
    SpriteEx(PIC_METER_POWER, &source, &center, std::numbers::pi / 4, int(1.4 * k + 70), 11, kOpaque);
}

void DrawHudRest() {
    for (int i = 0; i < kLifeSlots; ++i) {
        Sprite(i < battle.stock ? PIC_METER_POWER_BOSSSTOCK : PIC_METER_POWER_BOSSSTOCK_WAKU, 14 * i, 23);
    }

    Sprite(PIC_MOZI_SCORE, 95, 23);
    // Seven digits from the millions place cover the full score cap of 9999999.
    uint32_t divisor = 1000000;
    for (int k = 0; k < kScoreDigits; ++k, divisor /= 10) {
        Sprite(PictureId(PIC_MOZI_SCORE0 + (battle.score / divisor) % 10), 178 + 17 * k, 23);
    }

    const double life = BossLifePercent();
    // The columns cut are those of the life lost. With no boss slot, the life reads 0 and the
    // whole width of 153 columns is cut.
    const int k = int((100 - life) * kMeterColumns / 100);
    const platform::IntRect source = MeterSource(PIC_METER_POWER_BOSS, k);
    // The pivot is at the picture's lower-left corner, so the meter turns by -pi/4 about its
    // bottom edge.
    const platform::Vec2 center{0, float(H(PIC_METER_POWER_BOSS))};
    SpriteEx(PIC_METER_POWER_BOSS, &source, &center, -std::numbers::pi / 4, 352, 11 - W(PIC_METER_POWER_BOSS),
             kOpaque);

    Sprite(PIC_METER_WAKU_POWER, 60, 0);

    // timeLeft counts frames and goes negative when time runs out, so it is clamped to 0 for
    // display. Example: 3600 gives the digits 0, 6, 0, that is 60 seconds.
    const int t = std::max<int>(battle.timeLeft, 0);
    const int digits[3] = {(t / 6000) % 10, (t / 600) % 10, (t / 60) % 10};
    const int wd = W(PIC_BATTLEEND_MOZI_BIG0);
    for (int i = 0; i < 3; ++i) Sprite(PictureId(PIC_BATTLEEND_MOZI_BIG0 + digits[i]), 290 + i * wd, 4);

    Sprite(PIC_MAIN_COURSE, 583, 9);
    DrawExtendNotice();
}

void DrawZoomedCaption(int16_t picture, int g, int G, double x0, double y0, uint32_t alpha) {
    // rest falls from 1 to 0 as g goes from 0 to G. At g = 0 the picture is 1.2 times its size and
    // shifted up and left by a tenth of its size, which keeps the same centre. At g = G it rests
    // at (x0, y0) at normal size.
    const double rest = double(G - g) / G;
    SpriteScaled(picture, 1 + 0.2 * rest, x0 - 0.1 * W(picture) * rest, y0 - 0.1 * H(picture) * rest,
                 AlphaColor(alpha));
}

void DrawReadyCaption(int v) {
    auto zoom = [](int16_t picture, int g) {
        DrawZoomedCaption(picture, g, kReadyZoom, ReadyX(picture), kReadyY, uint32_t(12 * g + 15));
    };
    // The countdown runs from 59 down to -80. READY zooms in (59..40), holds (39..1), then zooms
    // out while FIGHT zooms in (0..-19). FIGHT holds (-20..-60) and zooms out (-61..-80). Alpha is
    // 12g + 15, so it reaches 255 at g = 20.
    if (v >= 40 && v <= 59) {
        zoom(PIC_MOZI_READY, 60 - v);
    } else if (v >= 1 && v <= 39) {
        Sprite(PIC_MOZI_READY, ReadyX(PIC_MOZI_READY), kReadyY);
    } else if (v <= 0 && v >= -19) {
        zoom(PIC_MOZI_READY, v + 20);
        zoom(PIC_MOZI_FIGHT, -v);
    } else if (v <= -20 && v >= -60) {
        Sprite(PIC_MOZI_FIGHT, ReadyX(PIC_MOZI_FIGHT), kReadyY);
    } else if (v <= -61 && v >= -80) {
        zoom(PIC_MOZI_FIGHT, v + 80);
    }
}

// The alpha 8g reaches 240 when the window is fully open at g = 30.
void DrawPauseZoom(int g) { DrawZoomedCaption(PIC_PAUSEBACK, g, kPauseZoom, 160, 120, uint32_t(8 * g)); }

void DrawPauseMenu() {
    Sprite(PIC_PAUSEBACK, 160, 120);
    Sprite(PIC_MOZI_EXIT, 200, 145);
    Sprite(PIC_MOZI_YES, 240, 185);
    Sprite(PIC_MOZI_NO, 240, 215);
    // pauseCursor 0 marks YES at y 185 and 1 marks NO at y 215.
    Sprite(PIC_SELECT, 225, battle.pauseCursor == 0 ? 185 : 215);
}

void DrawDemonstrationCaption() {
    Sprite(PIC_KAIWA_WINDOW_STAGE, 23, 50);
    BattleText(kFontMedium, DemoText(), 32, 62, kOpaque);
}
