// Replays of whole games: every stage played through the real title is recorded, and each file,
// played in a fresh headless process, comes out as the stage did, frame by frame. The ranking's
// replays follow its entries as they shift; pause-menu exits and the demonstration leave nothing
// that passes for an entry's replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/program.h"
#include "bosses/pilot.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/replay.h"
#include "game/replay_file.h"
#include "services/frame.h"
#include "services/ranking_table.h"
#include "services/settings.h"
#include "support/headless_run.h"
#include "support/whole_game.h"

namespace {

namespace fs = std::filesystem;
using test_support::FreshProcessState;
using test_support::HeadlessRun;
using test_support::Hold;
using test_support::ReadFile;
using test_support::TitleDriver;

// The state hashes of every recorded frame, one list per stage played.
std::vector<std::vector<uint64_t>> recordedHashes;
void RecordHash(uint32_t frameInStage) {
    if (frameInStage == 0) recordedHashes.emplace_back();
    recordedHashes.back().push_back(BattleStateHash());
}

std::vector<std::string> KvrFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".kvr") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

struct Playback {
    int exitCode = -1;
    std::string report;
    std::vector<uint64_t> hashes;
};

// Plays a file in a fresh kestovar-headless process run from the recording's program folder: this
// build's, or the one KESTOVAR_REPLAY_RUNNER names (files recorded by one build play in another).
Playback PlayInFreshProcess(const std::string& programFolder, const std::string& file) {
    const std::string hashes = programFolder + "/playback.hashes";
    const std::string report = programFolder + "/playback.txt";
    const char* other = std::getenv("KESTOVAR_REPLAY_RUNNER");
    const std::string runner = other && *other ? std::string(other) : (fs::current_path() / "kestovar-headless").string();
    const std::string command = "'" + runner + "' --dir '" + programFolder + "' --replay '" + file + "' --hashes '" +
                                hashes + "' >'" + report + "' 2>&1";
    Playback p;
    const int status = std::system(command.c_str());
    p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    p.report = ReadFile(report);
    std::ifstream in(hashes);
    uint32_t frame;
    std::string hex;
    while (in >> frame >> hex) p.hashes.push_back(std::stoull(hex, nullptr, 16));
    return p;
}

std::string Expected(const ReplayHeader& h) {
    return "total " + std::to_string(h.total) + " seconds " + std::to_string(h.seconds) + " life " +
           std::to_string(h.life);
}

}  // namespace

class ReplayedGame : public ::testing::TestWithParam<int> {};

// A whole story game on the course, won by the pilot: each stage's file played back in a fresh
// process gives the stage's total, seconds and life and the same state at every frame.
TEST_P(ReplayedGame, EveryStagePlaysBackAsPlayedInAFreshProcess) {
    const int course = GetParam();
    FreshProcessState();
    recordedHashes.clear();
    replayFrameHook = RecordHash;
    HeadlessRun run;
    run.frames = 30000;
    TitleDriver title;
    title.course = static_cast<uint8_t>(course);
    Pilot pilot;
    bool played = false;
    run.beforeFrame = [&](uint64_t frame) {
        if (currentScene == PlayScene) {
            played = true;
            return pilot.HoldKeys();
        }
        if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        if (!played) return title.Frame();
        DestroyMainWindow();
    };
    ASSERT_EQ(run.Run(), 0);
    replayFrameHook = nullptr;
    platform::ClearScriptedKeyboard();
    ASSERT_TRUE(played);

    const std::vector<std::string> files = KvrFiles(run.folder / "replays/latest");
    ASSERT_EQ(files.size(), recordedHashes.size()) << "one file per stage played";
    ASSERT_GE(files.size(), 3u);
    int wins = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ReplayFileData file;
        ASSERT_EQ(ReadReplayFile(files[i], file), ReplayError::Ok);
        const ReplayHeader& h = file.header;
        EXPECT_EQ(h.course, course);
        EXPECT_EQ(h.frames, recordedHashes[i].size());
        if (h.outcome == kReplayWon) {
            ++wins;
            const RankingEntry& e = rankingTable[course][h.stage][0];
            EXPECT_EQ(h.total, e.total);
            EXPECT_EQ(h.seconds, e.seconds);
            EXPECT_EQ(h.life, e.life);
            EXPECT_EQ(h.place, 0);
        }
        const Playback p = PlayInFreshProcess(run.folder.path(), files[i]);
        EXPECT_EQ(p.exitCode, 0) << p.report;
        if (h.outcome == kReplayWon) {
            EXPECT_NE(p.report.find(Expected(h)), std::string::npos) << p.report;
        }
        ASSERT_EQ(p.hashes.size(), recordedHashes[i].size());
        for (size_t f = 0; f < p.hashes.size(); ++f)
            ASSERT_EQ(p.hashes[f], recordedHashes[i][f]) << "the state parted at frame " << f;
    }
    EXPECT_EQ(wins, 3);
}

INSTANTIATE_TEST_SUITE_P(Courses, ReplayedGame, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Easy" : info.param == 1 ? "Normal" : "Hard");
                         });

// Six games on NORMAL, each winning stage 1 better than the one before and leaving stage 2
// through the pause menu: the slot's five entries are the last five wins, each place's replay
// reproduces that place's entry, the first win's replay went with its entry, and the quit stages
// are in the latest game only, never as an entry's replay.
TEST(RankingReplays, SixWinsInOneSlotKeepFiveReplaysInStepWithTheEntries) {
    FreshProcessState();
    HeadlessRun run;
    run.frames = 60000;
    TitleDriver title;
    Pilot pilot;
    int game = 0;
    bool inGame = false;
    run.beforeFrame = [&](uint64_t frame) {
        if (currentScene == PlayScene) {
            inGame = true;
            const BattleState& b = battle;
            if (b.stage == 0) {
                // A later game waits less before it fires: it wins with more seconds left.
                const bool fight = b.sceneStep <= 0 && b.damage < 100;
                if (fight && b.timeLeft > 3600 - 120 * (5 - game)) return Hold({frame % 60 < 30 ? "Up" : "Down"});
                return pilot.HoldKeys();
            }
            // Stage 2: race the conversation, then pause and choose YES.
            if (b.sceneStep > 0) return Hold({"Escape"});
            if (b.pauseStep == 0) return Hold({"Escape"});
            if (b.pauseStep < 30) return Hold({});
            return Hold({b.pauseCursor == 1 ? "Up" : "Z"});
        }
        if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        if (inGame) {
            inGame = false;
            title = TitleDriver{};
            if (++game == 6) return DestroyMainWindow();
        }
        title.Frame();
    };
    ASSERT_EQ(run.Run(), 0);
    platform::ClearScriptedKeyboard();
    ASSERT_EQ(game, 6);

    const RankingEntry* slot = rankingTable[1][0];
    for (int p = 0; p + 1 < kRankingPlaces; ++p) EXPECT_GT(slot[p].total, slot[p + 1].total);
    std::vector<std::string> rankingFiles = KvrFiles(run.folder / "replays/ranking");
    EXPECT_EQ(rankingFiles.size(), 5u) << "the entry pushed out took its replay along";
    for (int p = 0; p < kRankingPlaces; ++p) {
        SCOPED_TRACE("place " + std::to_string(p + 1));
        const std::string path = RankingReplayPath(1, 0, p);
        ASSERT_FALSE(path.empty());
        ReplayFileData file;
        ASSERT_EQ(ReadReplayFile(path, file), ReplayError::Ok);
        EXPECT_EQ(file.header.outcome, kReplayWon);
        const Playback pb = PlayInFreshProcess(run.folder.path(), path);
        EXPECT_EQ(pb.exitCode, 0) << pb.report;
        const std::string entry = "total " + std::to_string(slot[p].total) + " seconds " +
                                  std::to_string(slot[p].seconds) + " life " + std::to_string(slot[p].life);
        EXPECT_NE(pb.report.find(entry), std::string::npos) << pb.report;
    }
    // The latest game: its won stage 1, then stage 2 left through the pause menu.
    const std::vector<std::string> latest = KvrFiles(run.folder / "replays/latest");
    ASSERT_EQ(latest.size(), 2u);
    ReplayFileData quit;
    ASSERT_EQ(ReadReplayFile(latest[1], quit), ReplayError::Ok);
    EXPECT_EQ(quit.header.outcome, kReplayQuit);
    EXPECT_EQ(quit.header.runId, 0u);
    EXPECT_EQ(quit.header.place, 255);
    for (const std::string& f : rankingFiles) {
        ReplayFileData file;
        ASSERT_EQ(ReadReplayFile(f, file), ReplayError::Ok);
        EXPECT_EQ(file.header.stage, 0);
    }
}

// The demonstration, started by waiting on the title and ended by a key, records nothing.
TEST(RankingReplays, TheDemonstrationRecordsNothing) {
    FreshProcessState();
    HeadlessRun run;
    run.frames = 3000;
    bool demo = false;
    run.beforeFrame = [&](uint64_t frame) {
        Settings.demowait = 1;
        if (currentScene == PlayScene) {
            demo = true;
            return Hold(battle.demoFrame > 600 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        }
        if (demo && currentScene == TitleScene) return DestroyMainWindow();
        Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
    };
    ASSERT_EQ(run.Run(), 0);
    platform::ClearScriptedKeyboard();
    ASSERT_TRUE(demo);
    EXPECT_TRUE(KvrFiles(run.folder / "replays/latest").empty());
    EXPECT_TRUE(KvrFiles(run.folder / "replays/ranking").empty());
}

// The window closed while the results board shows: the new entry's replay is there already, in
// step with the index, and plays back to the entry in a fresh process. Once its file is gone the
// ranking tells the place as lost instead of offering it.
TEST(RankingReplays, TheWindowClosedOnTheResultsBoardKeepsTheEntrysReplay) {
    FreshProcessState();
    HeadlessRun run;
    run.frames = 30000;
    TitleDriver title;
    Pilot pilot;
    bool closed = false;
    run.beforeFrame = [&](uint64_t frame) {
        if (currentScene == PlayScene) {
            if (battle.resultsDone) {
                closed = true;
                return DestroyMainWindow();
            }
            return pilot.HoldKeys();
        }
        if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        title.Frame();
    };
    ASSERT_EQ(run.Run(), 0);
    platform::ClearScriptedKeyboard();
    ASSERT_TRUE(closed);
    const RankingEntry& entry = rankingTable[1][0][0];
    ASSERT_NE(entry.total, 0u);
    const std::string path = RankingReplayPath(1, 0, 0);
    ASSERT_FALSE(path.empty()) << "the index names a run whose file was never written";
    EXPECT_EQ(RankingReplayStatus(1, 0, 0), RankingReplay::Ready);
    EXPECT_EQ(KvrFiles(run.folder / "replays/ranking").size(), 1u);
    EXPECT_TRUE(KvrFiles(run.folder / "replays/latest").empty()) << "the stage never ended";
    const Playback pb = PlayInFreshProcess(run.folder.path(), path);
    EXPECT_EQ(pb.exitCode, 0) << pb.report;
    const std::string expected = "won total " + std::to_string(entry.total) + " seconds " +
                                 std::to_string(entry.seconds) + " life " + std::to_string(entry.life);
    EXPECT_NE(pb.report.find(expected), std::string::npos) << pb.report;

    fs::remove(path);
    EXPECT_EQ(RankingReplayStatus(1, 0, 0), RankingReplay::Lost);
    EXPECT_EQ(RankingReplayPath(1, 0, 0), "");
    EXPECT_EQ(RankingReplayStatus(1, 0, 1), RankingReplay::None);
}
