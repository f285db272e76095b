// Autofire: shot held in the fight fires as tapping on every other frame does, never runs through
// talk or menus, and replays record what the volley saw.
#include <filesystem>
#include <vector>

#include "battle_fixture.h"
#include "game/replay.h"
#include "support/headless_run.h"

namespace {

class Autofire : public PlaySceneTest {
protected:
    void SkipOpening() {
        Hold({"Left_Ctrl"});
        ASSERT_TRUE(RunUntil([] { return battle.sceneStep == 0; }, 200));
        Hold({});
    }
    struct Outcome {
        uint32_t score;
        double bossLife;
        int16_t sceneStep;
    };
    // One fight from its first frame for `frames` frames: shot held throughout (tapping when
    // `tap`, every other frame from the first).
    Outcome Fight(bool autofire, bool tap, int frames) {
        Settings.Autofire = autofire ? 1 : 0;
        Start();
        SkipOpening();
        for (int f = 0; f < frames && battle.sceneStep <= 0; ++f) {
            Hold(!tap || f % 2 == 0 ? std::initializer_list<const char*>{"Z"} : std::initializer_list<const char*>{});
            Frame();
        }
        return {battle.score, BossLifePercent(), battle.sceneStep};
    }
};

TEST_F(Autofire, HeldShotDealsWhatTappingEveryOtherFrameDeals) {
    const Outcome tapped = Fight(false, true, 900);
    const Outcome autofire = Fight(true, false, 900);
    const Outcome held = Fight(false, false, 900);
    EXPECT_GT(tapped.score, 0u);
    EXPECT_EQ(autofire.score, tapped.score);
    EXPECT_EQ(autofire.bossLife, tapped.bossLife);
    EXPECT_EQ(autofire.sceneStep, tapped.sceneStep);
    // Without it, a held button fires one volley only.
    EXPECT_LT(held.score, tapped.score);
}

// Held from the fight into the closing talk it advances nothing; a new press does.
TEST_F(Autofire, HoldingThroughTheClosingTalkDoesNotAdvanceIt) {
    Settings.Autofire = 1;
    Start();
    SkipOpening();
    Hold({"Z"});
    ASSERT_TRUE(RunUntil([] { return battle.sceneStep >= 10000; }, 3000)) << "the boss was not defeated";
    const int16_t closing = battle.sceneStep;
    Frames(120);
    EXPECT_EQ(battle.sceneStep, closing);
    Hold({});
    Frame();
    Hold({"Z"});
    Frame();
    EXPECT_EQ(battle.sceneStep, closing + 1);
    Frames(30);
    EXPECT_EQ(battle.sceneStep, closing + 1) << "one line per press, as without autofire";
}

// Pausing waits while shot is held, even on the frames autofire lets go.
TEST_F(Autofire, PauseWaitsForTheShotToBeLetGo) {
    Settings.Autofire = 1;
    Start();
    SkipOpening();
    Hold({"Z", "Escape"});
    Frames(100);
    EXPECT_EQ(battle.pauseStep, 0);
    Hold({"Escape"});
    Frame();
    EXPECT_GT(battle.pauseStep, 0);
}

// A stage recorded with autofire on plays back frame for frame the same with it off and on.
TEST_F(Autofire, AReplayRecordedWithItPlaysBackTheSameWithItOffOrOn) {
    test_support::TempFolder folder;
    const std::string replays = folder / "replays";
    ConfigureReplays(true, replays);
    static std::vector<uint64_t>* hashes = nullptr;
    std::vector<uint64_t> recorded;
    hashes = &recorded;
    replayFrameHook = [](uint32_t) { hashes->push_back(BattleStateHash()); };

    Settings.Autofire = 1;
    Start();
    SkipOpening();
    Hold({"Z", "Up"});
    ASSERT_TRUE(RunUntil([] { return battle.sceneStep >= 10000; }, 3000)) << "the boss was not defeated";
    Hold({"Left_Ctrl"});
    ASSERT_TRUE(RunUntil([] { return battle.stage == 1 || currentScene != PlayScene; }, 3000));
    Hold({});
    const std::string file = replays + "/latest/01-stage1.kvr";
    ASSERT_TRUE(std::filesystem::exists(file));

    for (uint8_t autofire : {0, 1}) {
        SCOPED_TRACE(autofire ? "played back with autofire on" : "played back with autofire off");
        Settings.Autofire = autofire;
        ASSERT_EQ(LoadReplayForPlayback(file), ReplayError::Ok);
        std::vector<uint64_t> played;
        hashes = &played;
        StartReplayPlayback(*window, ReplayDestination::Title);
        // The viewer holds shot too: playback reads only the recording.
        Hold({"Z"});
        for (int i = 0; i < 10000 && !replayReport.finished && currentScene == PlayScene; ++i) Frame();
        Hold({});
        EXPECT_TRUE(replayReport.finished);
        EXPECT_EQ(replayReport.outcome, kReplayWon);
        EXPECT_EQ(replayReport.total, LoadedReplayHeader().total);
        EXPECT_EQ(played, recorded);
        EXPECT_GT(recorded.size(), 300u);
    }
    replayFrameHook = nullptr;
    hashes = nullptr;
    ConfigureReplays(false, "");
}

}  // namespace

namespace {

class FocusPause : public PlaySceneTest {};

// The window losing its focus in the fight opens the pause menu as soon as pausing is allowed:
// at once, after READY, or once shot is let go. In the talk nothing happens.
TEST_F(FocusPause, OpensTheMenuAsSoonAsPausingIsAllowed) {
    struct Case {
        const char* when;
        int framesIntoFight;  // -1: during the opening talk
        bool shotHeld;
        int expectedWait;     // frames until the menu opens; -1 never
    };
    const Case cases[] = {
        {"during READY", 10, false, 50},
        {"after READY", 80, false, 1},
        {"while shot is held", 80, true, 1 + 20},
        {"in the opening talk", -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Start();
        ASSERT_TRUE(RunUntil([] { return battle.fadeInLevel == 0; }, 200));
        if (c.framesIntoFight >= 0) {
            Hold({"Left_Ctrl"});
            ASSERT_TRUE(RunUntil([] { return battle.sceneStep == 0; }, 200));
            Hold({});
            Frames(c.framesIntoFight);
        }
        if (c.shotHeld) Hold({"Z"});
        PauseFightSoon();
        int waited = 0;
        for (; waited < 200 && battle.pauseStep == 0; ++waited) {
            if (c.shotHeld && waited == 20) Hold({});
            Frame();
        }
        if (c.expectedWait < 0) {
            EXPECT_EQ(battle.pauseStep, 0);
            // Nor later, when the fight begins.
            Hold({"Left_Ctrl"});
            ASSERT_TRUE(RunUntil([] { return battle.sceneStep == 0; }, 200));
            Hold({});
            Frames(100);
            EXPECT_EQ(battle.pauseStep, 0);
        } else {
            EXPECT_EQ(waited, c.expectedWait);
        }
        Hold({});
    }
}

}  // namespace
