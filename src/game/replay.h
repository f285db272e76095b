#pragma once
#include <cstdint>
#include <string>

#include "game/replay_file.h"

namespace platform {
class Window;
}

// Battles recorded as the inputs of every frame, one file per stage played, and played back.
//
// In the replay folder: latest/NN-stageS.kvr, the stages of the latest game in the order played
// (cleared when a new game starts); ranking/ID.kvr, the recording that made a ranking entry, and
// ranking/index.txt, which entry has which ID (kept in step with the ranking as entries shift).

// The play scene's mode for a playback (PlayStartRecord::mode).
inline constexpr int16_t kReplayPlaybackMode = 98;

enum class ReplayDestination : uint8_t { Title, Ranking };

// Start-up: whether the games played are recorded, and where files go ("" = nowhere).
void ConfigureReplays(bool record, const std::string& folder);
const std::string& ReplayFolder();

// --- the play scene's hooks
// A story or stage-select game begins (never the demonstration, never a playback).
void ReplayGameBegins();
// The demonstration or another unrecorded run begins.
void ReplayNothingBegins();
// The stage has been set up (pictures loaded). False: the playback was refused (its fingerprint
// does not match this game) and the scene must end at once.
bool ReplayStageBegins(platform::Window& window);
bool ReplayPlaying();
// Playback: this frame's recorded inputs; false when they have run out.
bool ReplayNextInputs(uint8_t& bits);
// Recording: this frame's inputs.
void ReplayRecordInputs(uint8_t bits);
// The stage ended (outcome kReplayWon/Lost/Quit). Recording: the file is written. Playback: the
// destination is entered and true answered (the caller stops), as also after the viewer's pause.
bool ReplayStageEnds(platform::Window& window, uint8_t outcome);
bool ReplayStopPlayback(platform::Window& window);
// Results: a ranking entry was made at `place` by the stage being recorded.
void ReplayRankingEntered(int course, int stage, int place);
// Enter: the loaded file's start (score, lives, counters, the screen covered or not).
void ApplyReplayStart();
// Drawn on every playback frame.
void DrawReplayCaption();

// A hash of the battle's state (tests compare playback with recording frame by frame).
uint64_t BattleStateHash();
// Called once per recorded or played frame, before the frame's inputs act (tools, tests).
extern void (*replayFrameHook)(uint32_t frameInStage);
// Where the game's fingerprint comes from: the version and the loaded play pictures' sizes.
uint64_t CurrentReplayFingerprint();

// --- playback
// Reads and checks a file; the fingerprint is checked when the stage has been set up.
ReplayError LoadReplayForPlayback(const std::string& path);
const ReplayHeader& LoadedReplayHeader();
// Enters the play scene with the loaded file.
void StartReplayPlayback(platform::Window& window, ReplayDestination destination);
// A scene that starts the loaded file on its first frame and returns to the title at its end.
void ReplayCommandLineScene(platform::Window& window, intptr_t param);

struct ReplayPlaybackReport {
    bool finished = false;    // the playback ended (its stage ended, its inputs ran out or stopped)
    bool refused = false;     // the fingerprint did not match
    bool stopped = false;     // the viewer ended it
    uint8_t outcome = kReplayUnfinished;
    int16_t stage = 0;
    uint32_t total = 0;
    int16_t seconds = 0;
    int16_t life = 0;
    uint32_t score = 0;
    uint32_t frames = 0;      // frames played
};
extern ReplayPlaybackReport replayReport;

// --- the ranking's replays
// The file of a ranking entry's replay, "" when the entry has none (or its file is not the
// recording of exactly that entry).
std::string RankingReplayPath(int course, int stage, int place);
// Lost: the index names a replay for the entry, but its file is missing, unreadable or another's.
enum class RankingReplay : uint8_t { None, Ready, Lost };
RankingReplay RankingReplayStatus(int course, int stage, int place, std::string* path = nullptr);
// Every ranking replay removed (the ranking was reset).
void RemoveRankingReplays();
