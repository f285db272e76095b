/*
 * Tests the battle HUD drawing functions directly against the sprite log. Covered are the player's
 * power meter, the boss meter, lives, score, time, the extra-life notice and the READY and FIGHT
 * captions. Each test sets the battle fields a function reads, calls it, and checks the pictures,
 * positions, source widths, colours and scales it records. The extra-life test also relies on
 * DrawHudRest counting battle.extendTimer down to 0.
 */
#include <numbers>

#include "battle_fixture.h"
#include "game/hud.h"

namespace {

using Hud = BattleTest;

TEST_F(Hud, PlayerMeterLosesAColumnPerDamageStep) {
    struct Case {
        double damage;
        int width;
        float x;
    };
    // Damage trims source columns off the 153-wide meter and moves its x right: 10 damage leaves
    // 138 columns at x 91, and 99.9 still leaves 1 column at x 282.
    const Case cases[] = {{0, 153, 70}, {10, 138, 91}, {99.9, 1, 282}};
    for (const Case& c : cases) {
        log->Clear();
        battle.damage = c.damage;
        DrawPlayerMeter();
        ASSERT_EQ(log->count, 1);
        EXPECT_EQ(log->records[0].sourceWidth, c.width) << c.damage;
        EXPECT_EQ(log->records[0].x, c.x) << c.damage;
        EXPECT_FLOAT_EQ(log->records[0].rotation, float(std::numbers::pi / 4));
    }
}

TEST_F(Hud, BossMeterFullWhileWholeAndEmptyAfterTheLastPoint) {
    PictureId list[16];
    InstallStageBoss(0, list);
    DrawHudRest();
    auto meter = Drawn(PIC_METER_POWER_BOSS);
    ASSERT_EQ(meter.size(), 1u);
    EXPECT_EQ(meter[0].sourceWidth, 153);
    // The drawn y is 11 minus the 153-pixel width.
    EXPECT_EQ(meter[0].y, 11 - 153);
    // With no boss installed the meter is still drawn, but with source width 0.
    ClearBossHandlers();
    log->Clear();
    DrawHudRest();
    EXPECT_EQ(Drawn(PIC_METER_POWER_BOSS)[0].sourceWidth, 0);
}

TEST_F(Hud, LivesScoreAndTime) {
    battle.stock = 4;
    battle.score = 1234567;
    battle.timeLeft = 3599;
    DrawHudRest();
    EXPECT_EQ(Drawn(PIC_METER_POWER_BOSSSTOCK).size(), 4u);
    EXPECT_TRUE(Drawn(PIC_METER_POWER_BOSSSTOCK_WAKU).empty());
    // 1234567 has 7 digits; digit k is picture PIC_MOZI_SCORE0 + k + 1 at x 178 + 17k, e.g. the
    // final 7 at 280.
    for (int k = 0; k < 7; ++k) {
        const auto digit = Drawn(PictureId(PIC_MOZI_SCORE0 + k + 1));
        ASSERT_EQ(digit.size(), 1u) << k;
        EXPECT_EQ(digit[0].x, 178 + 17 * k);
    }
    // 059: the seconds rounded down.
    std::vector<PictureId> time;
    // The time digits are the records at y 4.
    for (int i = 0; i < log->count; ++i) {
        if (log->records[i].y == 4) time.push_back(log->records[i].id);
    }
    EXPECT_EQ(time, (std::vector<PictureId>{PIC_BATTLEEND_MOZI_BIG0, PIC_BATTLEEND_MOZI_BIG5,
                                            PIC_BATTLEEND_MOZI_BIG9}));
    log->Clear();
    // A negative time shows 000, never a negative number.
    battle.timeLeft = -1;
    DrawHudRest();
    int zeros = 0;
    for (int i = 0; i < log->count; ++i) zeros += log->records[i].y == 4 && log->records[i].id == PIC_BATTLEEND_MOZI_BIG0;
    EXPECT_EQ(zeros, 3);
}

TEST_F(Hud, ExtraLifeIconFliesIntoItsSlotAndTheNoticeLasts300Frames) {
    battle.stock = 4;
    // The notice is started with stock already at 4, so five icons are drawn and the fifth is the
    // one flying in.
    battle.extendTimer = 1;
    int frames = 0;
    SpriteRecord lastIcon{};
    while (battle.extendTimer != 0 && frames < 400) {
        log->Clear();
        DrawHudRest();
        ++frames;
        const auto icons = Drawn(PIC_METER_POWER_BOSSSTOCK);
        ASSERT_EQ(icons.size(), 5u);
        lastIcon = icons[4];
        // By frame 30 the icon sits in its slot at (42, 23), at normal scale and alpha 248.
        if (frames == 30) {
            EXPECT_EQ(lastIcon.x, 42);
            EXPECT_EQ(lastIcon.y, 23);
            EXPECT_EQ(lastIcon.scale, 1);
            EXPECT_EQ(lastIcon.argb, AlphaColor(248));
        }
    }
    EXPECT_EQ(frames, 300);
}

TEST_F(Hud, ReadyAndFightCaptions) {
    struct Case {
        int v;
        PictureId first;
        uint32_t alpha;
        float scale;
    };
    // v counts down: 59 starts READY at alpha 27 and scale 1.19, READY shows down to 0, and
    // negative values show FIGHT growing and fading out by -80. y rises 6 pixels per 0.2 of scale
    // above 1, e.g. 1.19 gives 245 - 5.7.
    const Case cases[] = {
        {59, PIC_MOZI_READY, AlphaColor(27), 1.19f},
        {20, PIC_MOZI_READY, kOpaque, 1.0f},
        {0, PIC_MOZI_READY, AlphaColor(255), 1.0f},
        {-40, PIC_MOZI_FIGHT, kOpaque, 1.0f},
        {-80, PIC_MOZI_FIGHT, AlphaColor(15), 1.2f},
    };
    for (const Case& c : cases) {
        log->Clear();
        DrawReadyCaption(c.v);
        ASSERT_GE(log->count, 1) << c.v;
        EXPECT_EQ(log->records[0].id, c.first) << c.v;
        EXPECT_EQ(log->records[0].argb, c.alpha) << c.v;
        EXPECT_FLOAT_EQ(log->records[0].scale, c.scale) << c.v;
        EXPECT_FLOAT_EQ(log->records[0].y, float(245 - 0.1 * 60 * (c.scale - 1) / 0.2)) << c.v;
    }
    log->Clear();
    // Past -80 the caption is no longer drawn.
    DrawReadyCaption(-81);
    EXPECT_EQ(log->count, 0);
}

}  // namespace
