/*
 * Runs the real play scene frame by frame with scripted keys. It checks stage setup, conversation
 * skipping, pause, time-up, losing the last life, extra lives, the demonstration, victory with
 * results and ranking, and the flow through the stages back to the title. Global replacements of
 * operator new and delete count heap allocations while countingAllocations is set, so one test can
 * check that fight frames allocate nothing. PlayFlow's helpers skip the opening with Ctrl, win by
 * tapping Z on alternate frames, and hash each frame's draws and state so that two identical runs
 * can be compared.
 */
#include <cstdlib>
#include <new>

#include "battle_fixture.h"

// Counts heap allocations while `countingAllocations` is set. The replaced operators pair malloc
// with free, which the compiler cannot see through gtest's inlined factories.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Set only around a single Frame call, so allocations by the test's own helpers, such as Hold, are
// not counted.
bool countingAllocations = false;
int allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (countingAllocations) ++allocations;
    // malloc(0) may return null, so a zero size is raised to 1 to keep new's promise of a non-null
    // pointer; failure throws bad_alloc like the standard operator.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The standard library's temporary buffers (stable_sort) come from the nothrow form.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (countingAllocations) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
// Every delete form goes to free, matching the malloc in both new forms; the sized form ignores
// the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class PlayFlow : public PlaySceneTest {
protected:
    // Races through the opening conversation with Ctrl and lets go when the fight begins.
    void SkipOpening() {
        // Ctrl advances a line every frame; 200 frames bound the run to step 0, the fight.
        Hold({"Left_Ctrl"});
        ASSERT_TRUE(RunUntil([] { return battle.sceneStep == 0; }, 200));
        Hold({});
    }
    // Taps the shot button on alternate frames until the boss is down (the closing starts).
    void FightToVictory() {
        int frame = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                // Pressing on even frames and releasing on odd ones makes each even frame a fresh
                // press.
                Hold(frame++ % 2 == 0 ? std::initializer_list<const char*>{"Z"}
                                      : std::initializer_list<const char*>{});
                return battle.sceneStep >= 10000;
            },
            3000));
        Hold({});
    }
    bool DrewText(const std::string* text) const {
        for (int i = 0; i < log->count; ++i) {
            // Compares pointers, not contents: the test looks for the exact string object
            // DialogueText returns.
            if (log->records[i].text == text) return true;
        }
        return false;
    }
    // A digest of everything drawn and the state after each frame.
    uint64_t Digest(uint64_t h) const {
        // FNV-1a-style mixing: XOR, then multiply by the 64-bit FNV prime; positions are scaled by
        // 16 so sixteenth-of-a-pixel differences change the digest.
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (int i = 0; i < log->count; ++i) {
            const SpriteRecord& r = log->records[i];
            mix(uint64_t(r.id));
            mix(uint64_t(int64_t(r.x * 16)));
            mix(uint64_t(int64_t(r.y * 16)));
            mix(r.argb);
        }
        mix(uint64_t(battle.sceneStep));
        // playerX goes in the high 32 bits and playerY in the low, as one value.
        mix(uint64_t(battle.playerX) << 32 | uint32_t(battle.playerY));
        mix(battle.score);
        mix(gameRandState);
        return h;
    }
};

TEST_F(PlayFlow, EntryAndStageSetup) {
    Start(1, 2, 0);
    EXPECT_EQ(currentScene, PlayScene);
    EXPECT_EQ(battle.course, 2);
    EXPECT_EQ(battle.stage, 0);
    EXPECT_EQ(battle.sceneStep, 1);
    // Stage pictures start at 144 with the background first, and the -1 end sits 11 entries later
    // at 155.
    EXPECT_EQ(battle.stagePicturePos, 144);
    EXPECT_EQ(playPictureSet[144], PIC_BG04);
    EXPECT_EQ(playPictureSet[155], -1);
    EXPECT_EQ(battle.stock, 3);
    EXPECT_EQ(battle.timeLeft, 3600);
    EXPECT_EQ(battle.playerX, 20);
    EXPECT_EQ(battle.frameCounter, 1);
    // The navigator's start point is the first two draws after the reseed.
    SeedGameRand(kStageRandSeed);
    const int nx = 100 + GameRand() % 400;
    const int ny = 100 + GameRand() % 150;
    EXPECT_NEAR(battle.navigatorX, nx, 3);
    EXPECT_NEAR(battle.navigatorY, ny, 3);
}

TEST_F(PlayFlow, ShotAdvancesOneLinePerPressAndCtrlOneLinePerFrame) {
    Start();
    // Keys are ignored until the opening fade level reaches 0.
    ASSERT_TRUE(RunUntil([] { return battle.fadeInLevel == 0; }, 200));
    EXPECT_EQ(battle.sceneStep, 1) << "no advancing during the opening transition";
    Hold({"Z"});
    // Five frames of holding Z count as one press; a release and a new press advance again.
    Frames(5);
    EXPECT_EQ(battle.sceneStep, 2);
    Hold({});
    Frame();
    Hold({"Z"});
    Frame();
    EXPECT_EQ(battle.sceneStep, 3);
    Hold({"Left_Ctrl"});
    Frames(8);
    EXPECT_EQ(battle.sceneStep, 0) << "lines 3..10 and the end line, one per frame";
    EXPECT_EQ(battle.readyTimer, 59) << "READY starts in the frame the conversation ends";
}

TEST_F(PlayFlow, PauseIsIgnoredDuringReadyAndTheMenuCanLeave) {
    Start();
    SkipOpening();
    Hold({"Escape"});
    int frames = 0;
    // Escape is held from the fight's first frame, but the pause waits for readyTimer, 59 when the
    // fight starts.
    while (battle.pauseStep == 0 && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 60) << "the pause opens once readyTimer is below 1";
    const int16_t timeLeft = battle.timeLeft;
    Hold({});
    // pauseStep climbs to 30, where the menu takes input, with the cursor on 1; the later cancel
    // test shows 1 is NO.
    ASSERT_TRUE(RunUntil([] { return battle.pauseStep == 30; }, 40));
    EXPECT_EQ(battle.pauseCursor, 1);
    EXPECT_EQ(battle.timeLeft, timeLeft) << "the time stands still while paused";
    Hold({"Up"});
    Frame();
    EXPECT_EQ(battle.pauseCursor, 0);
    Hold({"Z"});
    Frame();
    EXPECT_EQ(battle.pauseStep, 31);
    EXPECT_EQ(battle.musicFade, 168);
    Frames(29);
    EXPECT_EQ(currentScene, TitleScene);
}

TEST_F(PlayFlow, TimeUpIsAKnockOutWithMessage2AndRetriesTheStage) {
    Start();
    SkipOpening();
    Frames(10);
    // With 1 left, the time runs out within 2 frames, setting damage to 100 and starting
    // deathTimer.
    battle.timeLeft = 1;
    Frames(2);
    EXPECT_EQ(battle.damage, 100);
    EXPECT_EQ(battle.deathTimer, 1);
    Frame();
    EXPECT_TRUE(DrewText(DialogueText(-1, 2)));
    // By deathTimer 250 a stock has been taken; the stage then restarts at step 1 with time and
    // damage reset.
    ASSERT_TRUE(RunUntil([] { return battle.deathTimer == 250; }, 300));
    EXPECT_EQ(battle.stock, 2);
    ASSERT_TRUE(RunUntil([] { return battle.sceneStep == 1 && battle.deathTimer == 0; }, 200));
    EXPECT_EQ(battle.timeLeft, 3600);
    EXPECT_EQ(battle.damage, 0);
    EXPECT_EQ(currentScene, PlayScene);
}

TEST_F(PlayFlow, LastLifeLostReturnsToTheTitleWithoutARankingEntry) {
    Start();
    SkipOpening();
    battle.stock = 0;
    battle.score = 4000;
    battle.damage = 100;
    Frame();
    Frame();
    EXPECT_TRUE(DrewText(DialogueText(-1, 3)));
    // The condition never holds, so this runs up to 300 frames and returns false early once the
    // title scene takes over.
    ASSERT_FALSE(RunUntil([] { return false; }, 300));
    EXPECT_EQ(currentScene, TitleScene);
    EXPECT_EQ(battle.deathTimer, 10000);
    EXPECT_EQ(saves, 0);
    // The table is read as [course][stage][place], as in the victory tests; no entry was written.
    EXPECT_EQ(rankingTable[1][0][0].total, 0u);
}

TEST_F(PlayFlow, ExtraLivesEvery50000WhileBelowFour) {
    Start();
    // Crossing 50000 adds a life and moves the threshold to 100000; at 100000, with stock already
    // 4, the threshold moves but no life is added.
    battle.score = 50000;
    Frame();
    EXPECT_EQ(battle.stock, 4);
    EXPECT_EQ(battle.nextExtend, 100000u);
    EXPECT_EQ(battle.extendTimer, 1);
    battle.score = 100000;
    Frame();
    EXPECT_EQ(battle.stock, 4);
    EXPECT_EQ(battle.nextExtend, 150000u);
}

TEST_F(PlayFlow, DemonstrationEndsOnAKeyOrAtTheEndOfItsTable) {
    // Mode 99 starts the demonstration on course 1 with demoFrame counting from 1.
    Start(99);
    EXPECT_EQ(battle.demoFrame, 1);
    EXPECT_EQ(battle.course, 1);
    Frames(5);
    Hold({"X"});
    Frame();
    EXPECT_EQ(currentScene, TitleScene);

    Hold({});
    Start(99);
    // From demoFrame 5197 with no key, one more frame stays in the play scene and the next returns
    // to the title.
    battle.demoFrame = 5197;
    Frame();
    EXPECT_EQ(currentScene, PlayScene);
    Frame();
    EXPECT_EQ(currentScene, TitleScene);
}

TEST_F(PlayFlow, Stage1VictoryScoresRanksAndMovesOn) {
    Start(1, 1, 0);
    SkipOpening();
    FightToVictory();
    const uint32_t hitScore = battle.score;
    // 1200 is the score from hits alone, before the results add their total.
    EXPECT_EQ(hitScore, 1200u);
    EXPECT_EQ(saves, 0);
    Hold({"Left_Ctrl"});
    ASSERT_TRUE(RunUntil([] { return battle.resultsDone; }, 400));
    const uint32_t total = battleResults.battleTotal;
    EXPECT_GE(total, 1000u);
    EXPECT_EQ(battle.score, hitScore + total);
    EXPECT_EQ(saves, 1) << "saved at once";
    EXPECT_EQ(rankingTable[1][0][0].total, total);
    // Place 0, the top, since SetUp emptied the table.
    EXPECT_EQ(battleResults.newPlace, 0);
    ASSERT_TRUE(RunUntil([] { return battle.stage == 1; }, 400));
    Hold({});
    Frame();
    EXPECT_EQ(battle.sceneStep, 1);
    // Two entries past the stage start, after the two backgrounds, is the second stage's first
    // boss picture.
    EXPECT_EQ(playPictureSet[battle.stagePicturePos + 2], PIX_BOSS2A);
}

TEST_F(PlayFlow, RunsThroughAllThreeStagesToTheTitle) {
    // Starting at stage 1, two wins reach the title; each pass ends when the stage changes or the
    // scene leaves.
    Start(1, 1, 1);
    for (int stage = 1; stage <= 2; ++stage) {
        SkipOpening();
        FightToVictory();
        Hold({"Left_Ctrl"});
        ASSERT_TRUE(RunUntil([&] { return battle.stage != stage || currentScene != PlayScene; }, 600));
    }
    EXPECT_EQ(currentScene, TitleScene);
    EXPECT_GT(rankingTable[1][1][0].total, 0u);
    EXPECT_GT(rankingTable[1][2][0].total, 0u);
}

TEST_F(PlayFlow, SameScriptSameFrames) {
    uint64_t digests[2] = {};
    for (uint64_t& digest : digests) {
        // SetUp and TearDown are called by hand around each run so both runs start from the same
        // state.
        SetUp();
        headBlinkCounter = 0;  // kept for the whole program otherwise
        digest = 1469598103934665603ull;
        Start();
        Hold({"Left_Ctrl"});
        for (int f = 0; f < 900; ++f) {
            // Keys change only in the fight (step 0); before it, Ctrl stays held to skip the
            // conversation.
            if (battle.sceneStep == 0) Hold(f % 3 == 0 ? std::initializer_list<const char*>{"Z", "Down"}
                                                       : std::initializer_list<const char*>{"Up"});
            Frame();
            digest = Digest(digest);
        }
        TearDown();
    }
    EXPECT_EQ(digests[0], digests[1]);
}

TEST_F(PlayFlow, FightFramesAllocateNothing) {
    Start();
    SkipOpening();
    // spriteLog is nulled for these frames, while log stays alive, so Frame's log->Clear still
    // works.
    spriteLog = nullptr;
    allocations = 0;
    int frames = 0;
    for (; frames < 600 && battle.sceneStep == 0; ++frames) {
        // The scripted keyboard is the test's, not the battle's.
        Hold(frames % 2 == 0 ? std::initializer_list<const char*>{"Z", "Up"}
                             : std::initializer_list<const char*>{"Down"});
        countingAllocations = true;
        Frame();
        countingAllocations = false;
    }
    // More than 100 fight frames and a score above 0 show that the fight really ran.
    EXPECT_GT(frames, 100);
    EXPECT_GT(battle.score, 0u);
    EXPECT_EQ(allocations, 0);
}

}  // namespace

namespace {

TEST_F(PlayFlow, PauseButtonClosesTheMenuOnNoAndTheFightGoesOn) {
    Start();
    SkipOpening();
    Frames(70);
    Hold({"Escape"});
    Frame();
    // After 70 frames READY is over, so Escape opens the pause on its first frame, at step 2.
    EXPECT_EQ(battle.pauseStep, 2);
    Hold({});
    ASSERT_TRUE(RunUntil([] { return battle.pauseStep == 30; }, 40));
    Hold({"Up"});
    Frame();
    EXPECT_EQ(battle.pauseCursor, 0);
    Hold({"Escape"});
    Frame();
    EXPECT_EQ(battle.pauseStep, 31);
    EXPECT_EQ(battle.pauseCursor, 1) << "cancel always means NO";
    Hold({});
    Frames(29);
    EXPECT_EQ(battle.pauseStep, 0);
    EXPECT_EQ(currentScene, PlayScene);
    // Choosing NO leaves the music fade at 0, and the next frame takes one off the time again.
    EXPECT_EQ(battle.musicFade, 0);
    const int16_t timeLeft = battle.timeLeft;
    Frame();
    EXPECT_EQ(battle.timeLeft, timeLeft - 1);
}

TEST_F(PlayFlow, LeavingRunFliesOffFasterAndFaster) {
    Start();
    // Step 20000 is the leaving run, entered with a cover already started; the step grows with x,
    // +4 at x 20 and +14 at x 300.
    battle.sceneStep = 20000;
    battle.playerX = 20;
    TileTransition(kTileCover, 1);
    Frame();
    EXPECT_EQ(battle.playerX, 24);
    battle.playerX = 300;
    Frame();
    EXPECT_EQ(battle.playerX, 314);
}

}  // namespace
