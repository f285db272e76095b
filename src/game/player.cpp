/*
 * Moves, fires and draws the player's fighter and its navigator companion, all through the shared
 * battle record. MovePlayer and FireVolley turn one frame's controls into position, pose and the
 * three-shot volley. DrawPlayer then builds the figure from that state as stacked sprites, or
 * shows only the knock-out burst once deathTimer is running. headBlinkCounter advances only on
 * frames where the figure is actually drawn.
 */
#include "game/player.h"

#include <cmath>
#include <numbers>

#include "game/battle_state.h"
#include "game/pools.h"
#include "game/sprite.h"

int16_t playerPose = 0;
int32_t headBlinkCounter = 0;

namespace {

constexpr int kStep = 4;
constexpr int kMuzzleX = 83;
constexpr int kMuzzleY = 29;
constexpr int16_t kSecondShotAt = 6;
constexpr int16_t kThirdShotAt = 3;
constexpr double kVolleySpread = std::numbers::pi / 60;
constexpr int kBlinkAt = 300;
constexpr int kBlinkEnd = 304;
// From this sceneStep on, the figure is drawn in pose 1 whatever the controls say.
constexpr int16_t kLeavingStep = 10001;

// The default body picture's size serves as the player's box for the screen-edge checks and the
// burst centre.
int PlayerW() { return pictureWidth[PIC_DEVOROZ_DEFAULT_01]; }
int PlayerH() { return pictureHeight[PIC_DEVOROZ_DEFAULT_01]; }

// Sixteen copies sit on two rings, 45 degrees apart, with radii 4n and 3n that grow with
// deathTimer n. Their scale pulses as |cos(n/5)|, and the shift moves each shrunken copy back
// toward its full-size spot. For n = 10: r = 40, s ≈ 0.42, shift ≈ 9.3.
void DrawKnockOutBurst() {
    const int n = battle.deathTimer;
    const double r = 4.0 * n;
    const double s = std::fabs(std::cos(n / 5.0));
    const double bx = battle.playerX + PlayerW() / 4;
    const double by = battle.playerY + PlayerH() / 4;
    const double shift = 16 * (1 - s);
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4;
        SpriteScaled(PIC_BOSS_DEATH_BAKUHA, s, bx + r * std::cos(a) + shift, by + r * std::sin(a) + shift, kOpaque);
        SpriteScaled(PIC_BOSS_DEATH_BAKUHA, s, bx + 0.75 * r * std::cos(a) + shift, by + 0.75 * r * std::sin(a) + shift,
                     kOpaque);
    }
}

// Graded steps toward a target: 3, 2 or 1 pixels by how far away it is, never past it.
int Approach(int32_t position, int32_t target, int far, int near) {
    // With far 80 and near 50: d 100 gives -3, d 60 gives -2, d 20 gives -1, and d -60 gives 2.
    const int32_t d = position - target;
    if (d > far) return -3;
    if (d > near) return -2;
    if (d > 0) return -1;
    if (-d > far) return 3;
    if (-d > near) return 2;
    if (-d > 0) return 1;
    return 0;
}

}  // namespace

void MovePlayer(const FrameControls& c) {
    if (c.up) {
        // The player moves only if a whole step keeps playerY above 0, so from the start row 150
        // it stops at 2.
        if (battle.playerY > kStep) battle.playerY -= kStep;
    } else if (c.down) {
        // After the step, playerY + height stays below 480; the right-edge check below does the
        // same against 640.
        if (battle.playerY < 476 - PlayerH()) battle.playerY += kStep;
    }
    if (c.left) {
        if (battle.playerX > kStep) battle.playerX -= kStep;
        playerPose = 2;
    } else if (c.right) {
        if (battle.playerX < 636 - PlayerW()) battle.playerX += kStep;
        playerPose = 1;
    }
}

void FireVolley(const FrameControls& c) {
    const double mx = battle.playerX + kMuzzleX;
    const double my = battle.playerY + kMuzzleY;
    // Only the first frame of a press fires the straight shot and starts the cooldown.
    if (c.action == PlayerAction::Shot && !battle.shotHeld) {
        SpawnPlayerShot(mx, my, kPlayerShotSpeed, 0);
        battle.shotCooldown = kVolleyCooldown;
        battle.shotHeld = true;
    } else if (c.action == PlayerAction::Shot) {
        // While the shot is held, the angled shots come when shotCooldown equals 6 and 3. An angle
        // of ±pi/60, which is 3 degrees, tilts them either way from the straight shot.
        if (battle.shotCooldown == kSecondShotAt) SpawnPlayerShot(mx, my, kPlayerShotSpeed, -kVolleySpread);
        if (battle.shotCooldown == kThirdShotAt) SpawnPlayerShot(mx, my, kPlayerShotSpeed, kVolleySpread);
    } else if (c.action == PlayerAction::None) {
        // Only a frame with no action re-arms the first shot; a Pause action leaves shotHeld set.
        battle.shotHeld = false;
    }
}

void DrawPlayer() {
    if (battle.deathTimer > 0) {
        if (battle.deathTimer < 1000) DrawKnockOutBurst();
        return;
    }
    // While invulnerable in the fight, the figure is skipped on 2 of every 4 frames, and its blink
    // counter does not advance then.
    if (battle.sceneStep <= 0 && battle.invulnTimer != 0 && (battle.frameCounter / 2) % 2 == 1) return;

    const double x = battle.playerX;
    const double y = battle.playerY;
    const int pose = battle.sceneStep >= kLeavingStep ? 1 : playerPose;
    static constexpr PictureId kSkirts[3] = {PIC_DEVOROZ_DEFAULTSKART_01, PIC_DEVOROZ_RIGHTSKART_01,
                                             PIC_DEVOROZ_LEFTSKART_01};
    static constexpr PictureId kBodies[3] = {PIC_DEVOROZ_DEFAULT_01, PIC_DEVOROZ_RIGHT_01, PIC_DEVOROZ_LEFT_01};

    Sprite(PIC_DEVOROZ_WING, x, y);
    // The skirt picture for each pose is followed by two more frames in id order; they cycle every
    // 4 frames.
    Sprite(PictureId(kSkirts[pose] + (battle.frameCounter / 4) % 3), x, y);
    Sprite(kBodies[pose], x, y);

    ++headBlinkCounter;
    PictureId head = PIC_DEVOROZ_HEAD_01;
    // The head shows HEAD_02 on counts 300–301 and HEAD_03 on 302–303, then resets at 304, so a
    // blink comes once per 304 drawn frames.
    if (headBlinkCounter >= kBlinkEnd) {
        headBlinkCounter = 0;
    } else if (headBlinkCounter >= kBlinkAt + 2) {
        head = PIC_DEVOROZ_HEAD_03;
    } else if (headBlinkCounter >= kBlinkAt) {
        head = PIC_DEVOROZ_HEAD_02;
    }
    Sprite(head, x, y);

    // The rifle recoil and muzzle flash follow shotCooldown. They show on 1, 4 and 7 and on 2, 5
    // and 8; every other value, including 0, shows the resting rifle.
    switch (battle.shotCooldown) {
        case 1: case 4: case 7:
            Sprite(PIC_DEVOROZ_RIFLE_03, x, y);
            Sprite(PIC_DEVOROZ_RIFLEFLASH_02, x, y);
            break;
        case 2: case 5: case 8:
            Sprite(PIC_DEVOROZ_RIFLE_02, x, y);
            Sprite(PIC_DEVOROZ_RIFLEFLASH_01, x, y);
            break;
        default:
            Sprite(PIC_DEVOROZ_RIFLE_01, x, y);
            break;
    }
}

void MoveAndDrawNavigator() {
    // It follows the point (playerX - 5, playerY + 10) with lag, approaching from either side
    // by the same grades.
    battle.navigatorX += Approach(battle.navigatorX, battle.playerX - 5, 80, 50);
    battle.navigatorY += Approach(battle.navigatorY, battle.playerY + 10, 40, 10);
    const double deg = std::numbers::pi / 180;
    // The wobble is added only to the drawn spot, so it never feeds back into the follow. x loops
    // every 90 frames and y every 120, each by 10 pixels.
    const double x = battle.navigatorX + 10 * std::cos(4 * deg * (battle.frameCounter % 90));
    const double y = battle.navigatorY + 10 * std::sin(3 * deg * (battle.frameCounter % 120));
    Sprite(PIC_DODODE3, x, y);
}
