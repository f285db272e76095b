/*
 * Checks CountSelectableStages and drives RankingScene with MenuTest's scripted keys: the stage
 * selection, what is drawn for the selected stage, leaving with Escape or Z, and playing a place's
 * replay. Win fills rankingTable directly, and each test reads rankingSceneState, currentScene and
 * battle after the frames it runs. The last test writes replay files and an index into a temporary
 * folder, then plays one from the ranking screen and returns.
 */
#include "menu_fixture.h"

#include <filesystem>
#include <fstream>

#include "game/replay.h"
#include "game/replay_file.h"
#include "game/replay_texts.h"
#include "support/headless_run.h"

namespace {

// Stores a result at place 0, the best place, of the given course and stage, with total as its
// first field.
void Win(int course, int stage, uint32_t total) { rankingTable[course][stage][0] = {total, 30, 90}; }

TEST(RankingStages, SelectableStagesCountFromTheFirstWhileWon) {
    struct Case {
        std::vector<std::pair<int, int>> won;  // (course, stage)
        int count;
    };
    // The count is the run of won stages starting from stage 0 of the course, with at most three
    // counted. A stage counts as won when place 0 holds a result.
    const Case cases[] = {
        {{}, 0},
        {{{1, 0}}, 1},
        {{{1, 0}, {1, 1}}, 2},
        {{{1, 0}, {1, 2}}, 1},              // a gap ends the list
        {{{1, 1}, {1, 2}}, 0},              // the first stage was never won
        {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}, 3},  // slots past the third stage do not count
        {{{0, 0}, {2, 0}}, 0},              // other courses do not count
    };
    for (const Case& c : cases) {
        std::fill(&rankingTable[0][0][0], &rankingTable[0][0][0] + sizeof(rankingTable) / sizeof(RankingEntry),
                  RankingEntry{});
        for (auto [course, stage] : c.won) Win(course, stage, 5000);
        EXPECT_EQ(CountSelectableStages(1), c.count) << c.won.size();
    }
    // Only the best place tells: a lower place alone is not a win.
    std::fill(&rankingTable[0][0][0], &rankingTable[0][0][0] + sizeof(rankingTable) / sizeof(RankingEntry),
              RankingEntry{});
    // Only place 1 holds a result, and that alone does not make the stage won.
    rankingTable[1][0][1] = {4000, 20, 80};
    EXPECT_EQ(CountSelectableStages(1), 0);
    // Courses -1 and 3 give 0 here.
    EXPECT_EQ(CountSelectableStages(-1), 0);
    EXPECT_EQ(CountSelectableStages(3), 0);
}

class Ranking : public MenuTest {
protected:
    // Entering with parameter 1 and 17 frames brings the fade to 255.
    void EnterAndFadeIn() {
        RankingScene(*window, 1);
        Frames(17);
        ASSERT_EQ(rankingSceneState.fade, 255);
    }
};

TEST_F(Ranking, SelectionMovesOncePerPressWithinTheWonStages) {
    Win(1, 0, 9000);
    Win(1, 1, 8000);
    EnterAndFadeIn();
    EXPECT_EQ(rankingSceneState.selectableStages, 2);
    struct Step {
        const char* key;
        int selection;
        int sounds;
    };
    // With two stages won, the selection stays within 0 and 1, and a move that does nothing plays
    // no sound.
    const Step steps[] = {{"Up", 0, 0}, {"Down", 1, 1}, {"Down", 1, 0}, {"Up", 0, 1}};
    for (const Step& s : steps) {
        Hold({s.key});
        Frame();
        EXPECT_EQ(Played(WAV_MENU_SELECT), s.sounds) << s.key;
        Frames(10);
        // Holding a key for 10 more frames neither repeats the move nor plays the sound again.
        EXPECT_EQ(Played(WAV_MENU_SELECT), 0);
        EXPECT_EQ(rankingSceneState.selection, s.selection);
        Hold({});
        Frame();
    }
}

TEST_F(Ranking, ShowsTheListTheMarkAndTheTableOfTheSelectedStage) {
    Win(1, 0, 9000);
    Win(1, 1, 8000);
    RankingScene(*window, 1);
    Frame();
    // The help line is not drawn during the fade-in, but it is drawn once the fade is complete.
    EXPECT_FALSE(TextShown("↑↓で選び、SHOTキーで選択中のステージから開始。キャンセルでタイトルへ戻る。"));
    Frames(17);
    EXPECT_TRUE(TextShown("ステージ 1"));
    EXPECT_TRUE(TextShown("ステージ 2"));
    EXPECT_FALSE(TextShown("ステージ 3"));
    EXPECT_TRUE(TextShown("↑↓で選び、SHOTキーで選択中のステージから開始。キャンセルでタイトルへ戻る。"));
    const auto marks = Drawn(PIC_SELECT);
    ASSERT_EQ(marks.size(), 1u);
    // x0 is the left edge of the ranking window, centred in a 640-wide screen. The mark and the
    // course picture are placed relative to it.
    const int x0 = (640 - pictureWidth[PIC_WINDOW_RANKING1]) / 2;
    EXPECT_EQ(marks[0].x, x0 + 40);
    EXPECT_EQ(marks[0].y, 90);
    // The mark is drawn with an alpha below 255.
    EXPECT_LE(marks[0].argb >> 24, 254u);
    // One table, of the selected stage: its header once.
    EXPECT_EQ(Drawn(PIC_BATTLEEND_MOZI_TIMEBONUS).size(), 1u);
    EXPECT_EQ(Drawn(PIC_MAIN_COURSE)[0].x, x0 + 60);

    // Moving down restarts the blink at its brightest and moves the mark.
    Press({"Down"}, 1);
    Hold({});
    Frame();
    ASSERT_EQ(Drawn(PIC_SELECT).size(), 1u);
    // The mark moves down one 18-pixel row, from 90 to 108.
    EXPECT_EQ(Drawn(PIC_SELECT)[0].y, 108);
}

TEST_F(Ranking, NothingWonOnlyCancelLeavesAndTheTitleKeepsItsMusic) {
    EnterAndFadeIn();
    EXPECT_EQ(rankingSceneState.selectableStages, 0);
    // With nothing won, Z plays no sound and does not start leaving.
    Hold({"Z"});
    Frame();
    EXPECT_EQ(Played(WAV_MENU_DECIDE), 0);
    EXPECT_FALSE(rankingSceneState.leaving);
    EXPECT_TRUE(Drawn(PIC_SELECT).empty());
    EXPECT_TRUE(Drawn(PIC_BATTLEEND_MOZI_TIMEBONUS).empty());
    Hold({"Escape"});
    Frame();
    Hold({});
    EXPECT_EQ(Played(WAV_MENU_DECIDE), 1);
    EXPECT_TRUE(rankingSceneState.leaving);
    // Cancel leaves the music fade at 0, so the title's music is not faded.
    EXPECT_EQ(rankingSceneState.bgmFade, 0);
    titleState.bgmFade = 1234;  // what the title had when it left; entering with 2 keeps it
    // The fade-out lasts 50 frames: on the 50th frame, the title takes over.
    Frames(49);
    EXPECT_EQ(currentScene, RankingScene);
    Frame();
    EXPECT_EQ(currentScene, TitleScene);
    EXPECT_EQ(titleState.bgmFade, 1234);
}

TEST_F(Ranking, ShotStartsTheSelectedStageOnTheNormalCourse) {
    Win(1, 0, 9000);
    Win(1, 1, 8000);
    Win(1, 2, 7000);
    EnterAndFadeIn();
    // Two moves down select the third stage, index 2.
    Press({"Down"}, 1);
    Press({"Down"}, 1);
    Hold({"Z"});
    Frame();
    Hold({});
    EXPECT_EQ(Played(WAV_MENU_DECIDE), 1);
    EXPECT_TRUE(rankingSceneState.leaving);
    // Shot starts the music fade at 167 per frame. After 49 more frames it reaches 1 + 50 * 167,
    // and the next frame hands over to play.
    EXPECT_EQ(rankingSceneState.bgmFade, 1 + 167);
    Frames(49);
    EXPECT_EQ(currentScene, RankingScene);
    EXPECT_EQ(rankingSceneState.bgmFade, 1 + 50 * 167);
    Frame();
    EXPECT_EQ(currentScene, PlayScene);
    EXPECT_EQ(battle.stage, 2);
    EXPECT_EQ(battle.course, 1);
    // A demoFrame of -1 means the stage is played, not a demonstration, and it starts from score
    // 0.
    EXPECT_EQ(battle.demoFrame, -1);
    EXPECT_EQ(battle.score, 0u);
}

TEST_F(Ranking, CancelWithShotInTheSameFrameRestartsTheTitleMusic) {
    Win(1, 0, 9000);
    EnterAndFadeIn();
    // Z and Escape are held in the same frame. Cancel wins, and the title is entered with 1.
    Hold({"Z", "Escape"});
    Frame();
    Hold({});
    titleState.bgmFade = 1234;
    Frames(50);
    EXPECT_EQ(currentScene, TitleScene);
    EXPECT_EQ(titleState.bgmFade, 0);  // entered with 1: the faded music starts again
}

TEST_F(Ranking, InputDuringTheFadeInIsIgnored) {
    Win(1, 0, 9000);
    Win(1, 1, 8000);
    RankingScene(*window, 1);
    // Fifteen frames of input during the fade-in, and 2 more, make 17. Nothing responds until the
    // fade is complete.
    for (const char* key : {"Down", "Z", "Escape"}) {
        Hold({key});
        Frames(4);
        Hold({});
        Frame();
    }
    Frames(2);
    EXPECT_EQ(rankingSceneState.fade, 255);
    EXPECT_EQ(rankingSceneState.selection, 0);
    EXPECT_FALSE(rankingSceneState.leaving);
}


// Replays of places 1 and 3 (place 2's file is the recording of another result): R plays the
// chosen one on the play screen with its caption, left and right skip the place without one,
// Escape returns to the ranking and nothing is entered.
TEST_F(Ranking, ReplayKeyPlaysAPlaceThatHasAReplayAndPauseReturns) {
    test_support::TempFolder folder;
    ConfigureReplays(false, folder / "replays");
    // Places 0 to 2 of course 1, stage 0 are filled, and each replay header below copies its
    // place's total and seconds.
    rankingTable[1][0][0] = {9000, 40, 50};
    rankingTable[1][0][1] = {8000, 30, 50};
    rankingTable[1][0][2] = {7000, 20, 50};
    // The play pictures of stage 1 give the fingerprint this game plays with.
    static PlayStartRecord start{1, 1, 0};
    // The start record is passed by address as the scene's integer parameter. Stage 1's pictures
    // are loaded there, and the fingerprint the headers need is read after that.
    PlayScene(*window, reinterpret_cast<intptr_t>(&start));
    const uint64_t fingerprint = CurrentReplayFingerprint();
    std::filesystem::create_directories(folder / "replays/ranking");
    // After its first line, each index line ties a course, stage and place to the run id of a
    // replay file.
    std::ofstream(folder / "replays/ranking/index.txt") << "kestovar-replay-index 1 4\n1 0 0 1\n1 0 1 2\n1 0 2 3\n";
    for (uint64_t id = 1; id <= 3; ++id) {
        ReplayHeader h;
        h.fingerprint = fingerprint;
        h.runId = id;
        h.course = 1;
        h.stock = 3;
        h.nextExtend = 50000;
        h.outcome = kReplayWon;
        h.place = uint8_t(id - 1);
        // Run 2 records 8001 against the table's 8000, so place 1 has no replay path.
        h.total = id == 2 ? 8001 : rankingTable[1][0][id - 1].total;
        h.seconds = rankingTable[1][0][id - 1].seconds;
        h.life = 50;
        // Two plain frames and two repeat codes. With the header's count of 2 + 256 frames, the
        // replay lasts longer than the 100 frames run below.
        const uint8_t codes[] = {0, 0, kReplayRepeat | 127, kReplayRepeat | 127};
        h.frames = 2 + 256;
        char name[40];
        // Each file is named after its run id, written as 16 hex digits.
        std::snprintf(name, sizeof name, "replays/ranking/%016llx.kvr", static_cast<unsigned long long>(id));
        ASSERT_TRUE(WriteReplayFile(folder / name, h, codes, sizeof codes));
    }
    EXPECT_FALSE(RankingReplayPath(1, 0, 0).empty());
    EXPECT_TRUE(RankingReplayPath(1, 0, 1).empty());
    EXPECT_FALSE(RankingReplayPath(1, 0, 2).empty());

    EnterAndFadeIn();
    Frame();
    EXPECT_TRUE(TextShown(replay_texts::kRankingHelp));
    // From place 0, Right skips place 1 and goes to 2. Right at 2 stays there, and Left returns to
    // 0, skipping 1 again.
    Press({"Right"}, 1);
    EXPECT_EQ(rankingSceneState.replayPlace, 2);
    Press({"Right"}, 1);
    EXPECT_EQ(rankingSceneState.replayPlace, 2);
    Press({"Left"}, 1);
    EXPECT_EQ(rankingSceneState.replayPlace, 0);
    Press({"Right"}, 1);
    // R plays the replay of place 2, which is run 3.
    Hold({"R"});
    Frame();
    Hold({});
    ASSERT_EQ(currentScene, PlayScene);
    EXPECT_TRUE(ReplayPlaying());
    EXPECT_EQ(LoadedReplayHeader().runId, 3u);
    Frames(100);
    EXPECT_EQ(currentScene, PlayScene);
    EXPECT_EQ(battle.score, 0u);
    // Escape ends the replay and returns to the ranking. The table is unchanged: place 0 still
    // holds 9000, and place 3 is still empty.
    Hold({"Escape"});
    Frame();
    Hold({});
    EXPECT_EQ(currentScene, RankingScene);
    EXPECT_FALSE(ReplayPlaying());
    EXPECT_EQ(rankingTable[1][0][0].total, 9000u);
    EXPECT_EQ(rankingTable[1][0][3].total, 0u);
    // The replay folder is reset to an empty path, so that later tests write no replays.
    ConfigureReplays(false, "");
}

}  // namespace
