/*
 * Tests the player's side of the fight against the shared battle fixture: the shot volley from
 * held or tapped controls, where shots leave the rifle, movement up to the screen borders, the
 * navigator easing onto its target, and the layered drawing of the player. The helpers step
 * FireVolley one frame at a time, as the play scene does, and read the results back from the
 * global battle state, the playerShots pool and the sprite log. Most tests set only the battle
 * fields they depend on before calling the code under test.
 */
#include <numbers>

#include "battle_fixture.h"

namespace {

using Player = BattleTest;

// Control sets with all four direction flags false, so only the action matters: Shot presses the
// shot button and Idle does nothing. Tests build frame scripts out of them.
FrameControls Shot() { return {false, false, false, false, PlayerAction::Shot}; }
FrameControls Idle() { return {false, false, false, false, PlayerAction::None}; }

// One fight frame of the volley as the play scene runs it: fire, then the cooldown counts down.
void VolleyFrame(const FrameControls& c) {
    FireVolley(c);
    // Counting down after FireVolley means a cooldown set on this frame is first reduced at the
    // end of that same frame. The guard keeps the counter from going below zero.
    if (battle.shotCooldown > 0) --battle.shotCooldown;
}

// Returns (frame index, angle) for each frame on which the number of live shots grew, counting a
// slot as live when its state is nonzero. Nothing here moves or frees shots, so the count can only
// grow. The newest shot is read from slot used - 1, which assumes shots fill the pool from index 0
// upward.
std::vector<std::pair<int, double>> ShotsFired(const std::vector<FrameControls>& frames) {
    std::vector<std::pair<int, double>> fired;
    int before = 0;
    for (int f = 0; f < int(frames.size()); ++f) {
        VolleyFrame(frames[f]);
        int used = 0;
        for (const auto& s : playerShots) used += s.state != 0;
        // A frame adds at most one entry even if several slots filled on it, and the angle is
        // taken from the highest used slot.
        if (used > before) fired.push_back({f, playerShots[used - 1].angle});
        before = used;
    }
    return fired;
}

// A held button gives a volley of exactly three shots: straight on frame 0, -π/60 on frame 4 and
// +π/60 on frame 7. The remaining 32 held frames add nothing, so holding the button does not
// restart the volley.
TEST_F(Player, HeldButtonFiresExactlyThreeShots) {
    std::vector<FrameControls> frames(40, Shot());
    const auto fired = ShotsFired(frames);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(0, 0.0));
    EXPECT_EQ(fired[1], std::make_pair(4, -std::numbers::pi / 60));
    EXPECT_EQ(fired[2], std::make_pair(7, std::numbers::pi / 60));
}

// Releasing the button between presses restarts the volley on each press. Presses on even frames
// therefore give ten straight shots, at frames 0, 2, …, 18.
TEST_F(Player, TappingFiresAStraightShotEveryTwoFrames) {
    std::vector<FrameControls> frames;
    for (int i = 0; i < 20; ++i) frames.push_back(i % 2 == 0 ? Shot() : Idle());
    const auto fired = ShotsFired(frames);
    ASSERT_EQ(fired.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fired[i], std::make_pair(2 * i, 0.0));
}

// One shot frame is followed by eight frames whose action is Pause. shotHeld stays set, and the
// pool still holds a single shot, even though a held volley would have fired again on frame 4.
TEST_F(Player, PauseNeitherStartsNorContinuesTheVolley) {
    VolleyFrame(Shot());
    const FrameControls pause{false, false, false, false, PlayerAction::Pause};
    for (int i = 0; i < 8; ++i) VolleyFrame(pause);
    EXPECT_TRUE(battle.shotHeld);
    int used = 0;
    for (const auto& s : playerShots) used += s.state != 0;
    EXPECT_EQ(used, 1);
}

// For a player at (20, 150), the shot starts offset by (+83, +29) and moves at speed 16.
TEST_F(Player, ShotsLeaveFromTheMuzzle) {
    battle.playerX = 20;
    battle.playerY = 150;
    VolleyFrame(Shot());
    EXPECT_EQ(playerShots[0].x, 103);
    EXPECT_EQ(playerShots[0].y, 179);
    EXPECT_EQ(playerShots[0].speed, 16);
}

TEST_F(Player, BordersReachedFromTheStartPoint) {
    battle.playerX = kPlayerStartX;
    battle.playerY = kPlayerStartY;
    const FrameControls upLeft{true, false, true, false, PlayerAction::None};
    // 200 frames is more than enough movement to reach both borders from the start point.
    for (int i = 0; i < 200; ++i) MovePlayer(upLeft);
    EXPECT_EQ(battle.playerX, 4);
    EXPECT_EQ(battle.playerY, 2);
    EXPECT_EQ(playerPose, 2) << "the left pose even when the border stops her";
    const FrameControls downRight{false, true, false, true, PlayerAction::None};
    for (int i = 0; i < 200; ++i) MovePlayer(downRight);
    EXPECT_EQ(battle.playerX, 540);  // last step from 536 < 540
    EXPECT_EQ(battle.playerY, 414);  // last step from 410 < 412
    EXPECT_EQ(playerPose, 1);
}

// The table gives the expected one-frame step on each axis for a range of starting points around
// the target. The second half then starts from (0, 0), below the target on both axes, and checks
// that neither coordinate ever passes the target and that both land on it within 300 frames.
TEST_F(Player, NavigatorApproachesFromEverySideWithoutOvershoot) {
    battle.playerX = 200;
    battle.playerY = 200;
    struct Case {
        int32_t x, y;
        int dx, dy;
    };
    // Target (195, 210).
    const Case cases[] = {
        {300, 300, -3, -3}, {260, 240, -2, -2}, {196, 211, -1, -1}, {195, 210, 0, 0},
        {90, 120, 3, 3},    {140, 190, 2, 2},   {194, 209, 1, 1},   {145, 199, 1, 2},
    };
    for (const Case& c : cases) {
        battle.navigatorX = c.x;
        battle.navigatorY = c.y;
        MoveAndDrawNavigator();
        EXPECT_EQ(battle.navigatorX - c.x, c.dx) << c.x;
        EXPECT_EQ(battle.navigatorY - c.y, c.dy) << c.y;
    }
    battle.navigatorX = 0;
    battle.navigatorY = 0;
    for (int i = 0; i < 300; ++i) {
        MoveAndDrawNavigator();
        EXPECT_LE(battle.navigatorX, 195);
        EXPECT_LE(battle.navigatorY, 210);
    }
    EXPECT_EQ(battle.navigatorX, 195);
    EXPECT_EQ(battle.navigatorY, 210);
}

// Six layers are drawn in order: wing, skirt, body pose, head, rifle and flash. Slot 3 is the
// head, whose picture depends on the blink counter, so the expected array takes whatever was
// logged there. With shotCooldown at 4, the last layer is a rifle-flash picture.
TEST_F(Player, LayersPosesAndRecoil) {
    battle.sceneStep = 10001;  // leaving pose whatever the controls say
    playerPose = 2;
    battle.shotCooldown = 4;
    battle.frameCounter = 8;  // skirt frame 2
    DrawPlayer();
    ASSERT_EQ(log->count, 6);
    const PictureId expected[] = {PIC_DEVOROZ_WING,   PIC_DEVOROZ_RIGHTSKART_03, PIC_DEVOROZ_RIGHT_01,
                                  log->records[3].id, PIC_DEVOROZ_RIFLE_03,      PIC_DEVOROZ_RIFLEFLASH_02};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(log->records[i].id, expected[i]) << i;
}

// Starting with the counter at 0, the head stays open for draws 0–298, shows picture 02 on draws
// 299–300 and 03 on draws 301–302, and is back to 01 on draw 303 with the counter returned to 0.
// That makes a cycle of 304 draws.
TEST_F(Player, HeadBlinksOnceEvery304ShownFrames) {
    headBlinkCounter = 0;
    std::vector<PictureId> heads;
    for (int f = 0; f < 304; ++f) {
        log->Clear();
        DrawPlayer();
        heads.push_back(log->records[3].id);
    }
    EXPECT_EQ(heads[298], PIC_DEVOROZ_HEAD_01);
    EXPECT_EQ(heads[299], PIC_DEVOROZ_HEAD_02);
    EXPECT_EQ(heads[300], PIC_DEVOROZ_HEAD_02);
    EXPECT_EQ(heads[301], PIC_DEVOROZ_HEAD_03);
    EXPECT_EQ(heads[302], PIC_DEVOROZ_HEAD_03);
    EXPECT_EQ(heads[303], PIC_DEVOROZ_HEAD_01);
    EXPECT_EQ(headBlinkCounter, 0);
}

// While invulnerable, the player is drawn on 4 of the 8 frameCounter values 0–7. Once deathTimer
// is set, the player is replaced by 16 burst pieces whose scale is s = |cos 2.0| and whose x is
// offset by 16(1 - s). Pieces 0 and 1 lie 10 pixels apart.
TEST_F(Player, BlinksWhileInvulnerableInTheFightAndBurstsWhenKnockedOut) {
    battle.invulnTimer = 10;
    int shown = 0;
    for (battle.frameCounter = 0; battle.frameCounter < 8; ++battle.frameCounter) {
        log->Clear();
        DrawPlayer();
        // A frame counts as shown if anything at all was logged.
        shown += log->count > 0;
    }
    EXPECT_EQ(shown, 4);
    battle.deathTimer = 10;
    log->Clear();
    DrawPlayer();
    const auto pieces = Drawn(PIC_BOSS_DEATH_BAKUHA);
    ASSERT_EQ(pieces.size(), 16u);
    EXPECT_EQ(log->count, 16);
    const double s = std::fabs(std::cos(2.0));
    EXPECT_FLOAT_EQ(pieces[0].x, float(battle.playerX + 24 + 40 + 16 * (1 - s)));
    EXPECT_FLOAT_EQ(pieces[1].x, float(battle.playerX + 24 + 30 + 16 * (1 - s)));
    EXPECT_FLOAT_EQ(pieces[0].scale, float(s));
}

}  // namespace
