#pragma once
#include <cmath>
#include <numbers>

#include "services/frame.h"
#include "services/settings.h"
#include "battle/battle_fixture.h"

// The stage 2 and 3 bosses driven directly through their slots, with the content's sizes.
class BossTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        for (int i = PIX_BOSS2A; i <= PIX_BOSS2H; ++i) pictureWidth[i] = pictureHeight[i] = 112;
        for (int i = PIX_BOSS3A; i <= PIX_BOSS3C; ++i) pictureWidth[i] = pictureHeight[i] = 80;
        savedSettings = Settings;
    }
    void TearDown() override {
        Settings = savedSettings;
        drawFrame = 1;
        BattleTest::TearDown();
    }
    // The boss's part of one fight frame: update, then draw, then the frame counter.
    void BossFrame() {
        bossHandlers.update();
        bossHandlers.draw();
        if (++battle.frameCounter > 359) battle.frameCounter = 0;
    }
    static int Bullets() {
        int n = 0;
        for (const auto& b : enemyBullets) n += b.picture != 0;
        return n;
    }
    static int Explosions() {
        int n = 0;
        for (const auto& e : explosions) n += e.picture != 0;
        return n;
    }
    // A flying player shot whose centre (x + 16, y + 4) lies at (cx, cy).
    static void ShotCentredAt(int index, double cx, double cy) {
        playerShots[index] = {cx - 16, cy - 4, 16, 0, kShotFlying};
    }
    // Half-rate drawing with this frame left undrawn.
    void UndrawnFrames() {
        Settings.fps30 = 1;
        drawFrame = 0;
    }

    PictureId list[16];
    SettingsRecord savedSettings;
};
