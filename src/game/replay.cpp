/*
 * Records each stage of a game as one input byte per frame, writes it to the latest folder and,
 * when the fight made a ranking entry, to the ranking folder, and plays a loaded file back through
 * the play scene. The play scene's hooks run in order: ReplayGameBegins or ReplayNothingBegins,
 * then ReplayStageBegins once the stage is set up, then ReplayRecordInputs or ReplayNextInputs on
 * each frame, and finally ReplayStageEnds or ReplayStopPlayback. The file-scope objects replay,
 * loaded and the fixed recordCodes buffer carry all state between these calls. Ranking entries are
 * tied to their files by run ids kept in ranking/index.txt. A fingerprint of the version and
 * picture sizes must match before a playback runs, and BattleStateHash lets tests compare the two
 * runs frame by frame.
 */
#include "game/replay.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/battle_state.h"
#include "game/battle_state_json.h"
#include "game/bosses/boss_framework.h"
#include "game/game_rand.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/pools.h"
#include "game/replay_texts.h"
#include "services/translation.h"
#include "game/sprite.h"
#include "graphics/picture_sets.h"
#include "platform/dialogs/message_box.h"
#include "scenes/ranking_scene.h"
#include "scenes/tile_transition.h"
#include "scenes/title.h"
#include "services/debug_log.h"
#include "services/file_locations.h"
#include "services/frame.h"
#include "services/ranking_table.h"
#include "services/settings.h"
#include "sound/sound.h"
#include "version.h"

// Filled only during a playback, and reset by ConfigureReplays and StartReplayPlayback.
ReplayPlaybackReport replayReport;
void (*replayFrameHook)(uint32_t frameInStage) = nullptr;

namespace {

namespace fs = std::filesystem;

// Off covers the demonstration, unrecorded games and the time after a playback has ended.
enum class Mode : uint8_t { Off, Recording, Playing };

// All replay state shared by the hooks below; ConfigureReplays resets the whole of it.
struct ReplayState {
    bool recordGames = false;
    std::string folder;
    Mode mode = Mode::Off;
    // Recording
    ReplayHeader header;
    // Set when the code buffer is full; from then on no frames are counted and WriteRecording
    // writes no file.
    bool overflow = false;
    int gameSequence = 0;      // stages recorded in this game
    uint64_t pendingRunId = 0;  // the ranking entry the stage being recorded made
    // 255 means no place, the same value as ReplayHeader's default.
    uint8_t pendingPlace = 255;
    // Playback
    ReplayDestination destination = ReplayDestination::Title;
    ReplayCursor cursor;
    ReplayEncoder encoder;
    // Set by LoadReplayForPlayback when the file decoded without error.
    bool playbackReady = false;
    // Tells ReplayStopPlayback whether the inputs ran out or the viewer ended the playback.
    bool inputsRanOut = false;
    // Reset at each stage's start and passed to replayFrameHook, so recording and playback report
    // the same frame numbers.
    uint32_t frameInStage = 0;
};
ReplayState replay;
// The file being played; DecodeReplay clears it first, so a failed load leaves no part of an older
// file behind.
ReplayFileData loaded;
// The recording buffer: fixed, so that a fight never allocates.
uint8_t recordCodes[kReplayMaxCodes];
// The number of bytes used in recordCodes; ReplayStageBegins resets it to zero.
uint32_t recordCodeCount = 0;

std::string LatestFolder() { return replay.folder + "/latest"; }
std::string RankingFolder() { return replay.folder + "/ranking"; }

const ShownText captionText = replay_texts::kCaption;
const std::string& CaptionText() { return captionText; }

// 64-bit FNV-1a: each byte is XORed in, then the hash is multiplied by the FNV prime.
uint64_t Fnv(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}
// Hashes the value's bytes as they lie in memory, so the result depends on T's size and byte
// order.
template <class T>
uint64_t FnvValue(uint64_t h, T value) {
    return Fnv(h, &value, sizeof value);
}
constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;

// The ranking index: which run id each ranking place's replay has (0 for none).
struct RankingIndex {
    uint64_t nextId = 1;
    uint64_t ids[kRankingCourses][kRankingStageSlots][kRankingPlaces] = {};
};

// If the header word or the version does not match, the index is treated as empty. Reading stops
// at the first malformed line, and lines whose places are out of range are skipped.
void LoadIndex(RankingIndex& index) {
    index = {};
    std::ifstream in(RankingFolder() + "/index.txt");
    std::string word;
    int version = 0;
    if (!(in >> word >> version >> index.nextId) || word != "kestovar-replay-index" || version != 1) {
        index = {};
        return;
    }
    int c, s, p;
    uint64_t id;
    while (in >> c >> s >> p >> id) {
        if (c < 0 || c >= kRankingCourses || s < 0 || s >= kRankingStageSlots || p < 0 || p >= kRankingPlaces) continue;
        index.ids[c][s][p] = id;
        // Keeps nextId above every id that is listed, so a new entry never reuses a listed file's
        // name.
        if (id >= index.nextId) index.nextId = id + 1;
    }
}

// Writes to a .part file and then renames it, so a reader sees either the old index or the new one
// in full. Only places that have an id are written.
bool SaveIndex(const RankingIndex& index) {
    if (!MakeFolders(RankingFolder())) return false;
    const std::string path = RankingFolder() + "/index.txt";
    {
        std::ofstream out(path + ".part", std::ios::trunc);
        out << "kestovar-replay-index 1 " << index.nextId << "\n";
        for (int c = 0; c < kRankingCourses; ++c)
            for (int s = 0; s < kRankingStageSlots; ++s)
                for (int p = 0; p < kRankingPlaces; ++p)
                    if (index.ids[c][s][p] != 0) out << c << ' ' << s << ' ' << p << ' ' << index.ids[c][s][p] << "\n";
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(path + ".part", path, ec);
    return !ec;
}

// The id becomes 16 zero-padded hex digits; for example, id 26 gives "/000000000000001a.kvr".
std::string RunFile(uint64_t id) {
    char name[40];
    std::snprintf(name, sizeof name, "/%016" PRIx64 ".kvr", id);
    return RankingFolder() + name;
}

// Removes only .kvr files and ignores all errors. A folder that does not exist gives nothing to
// iterate.
void ClearLatest() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(LatestFolder(), ec)) {
        if (entry.path().extension() == ".kvr") fs::remove(entry.path(), ec);
    }
}

// The results fields are filled only for a won stage. The run id comes only from a pending ranking
// entry, since ReplayStageBegins clears the header.
void WriteRecording(uint8_t outcome) {
    ReplayHeader& h = replay.header;
    h.outcome = outcome;
    h.codeCount = recordCodeCount;
    if (outcome == kReplayWon) {
        h.total = battleResults.battleTotal;
        h.seconds = int16_t(battleResults.secondsLeft);
        h.life = int16_t(battleResults.lifeLeft);
    }
    // Only a won stage's recording can be a ranking entry's.
    if (outcome == kReplayWon && replay.pendingRunId != 0) {
        h.runId = replay.pendingRunId;
        h.place = replay.pendingPlace;
    }
    // With an overflowed buffer or no folder, nothing is written and the sequence number does not
    // advance.
    if (replay.overflow || replay.folder.empty()) return;
    ++replay.gameSequence;
    if (MakeFolders(LatestFolder())) {
        char name[48];
        // For example, the second stage written in a game, at stage index 1, becomes
        // "/02-stage2.kvr".
        std::snprintf(name, sizeof name, "/%02d-stage%d.kvr", replay.gameSequence, h.stage + 1);
        if (!WriteReplayFile(LatestFolder() + name, h, recordCodes, recordCodeCount))
            DebugLog("リプレイファイルの書き込みに失敗しました");
    }
    // This overwrites the file that ReplayRankingEntered wrote, now including every frame up to
    // the stage's end.
    if (h.runId != 0 && MakeFolders(RankingFolder()))
        if (!WriteReplayFile(RunFile(h.runId), h, recordCodes, recordCodeCount))
            DebugLog("リプレイファイルの書き込みに失敗しました");
}

// The mode is set to Off before the next scene is entered, so that scene never sees a playback in
// progress.
void EnterDestination(platform::Window& window) {
    replay.mode = Mode::Off;
    replayReport.finished = true;
    switch (replay.destination) {
    case ReplayDestination::Title: TitleScene(window, 1); break;
    case ReplayDestination::Ranking:
        // The ranking plays the title's music, which it found playing when entered from the title.
        StopBgm();
        StartBgmTrack(0);
        RankingScene(window, 1);
        break;
    }
}

}  // namespace

void ConfigureReplays(bool record, const std::string& folder) {
    replay = {};
    replay.recordGames = record;
    replay.folder = folder;
    replayReport = {};
}

const std::string& ReplayFolder() { return replay.folder; }

// A game is recorded only when recording is on and a folder is set. The previous game's files are
// cleared, and the numbering restarts at 01.
void ReplayGameBegins() {
    replay.mode = replay.recordGames && !replay.folder.empty() ? Mode::Recording : Mode::Off;
    replay.gameSequence = 0;
    if (replay.mode == Mode::Recording) ClearLatest();
}

void ReplayNothingBegins() { replay.mode = Mode::Off; }

// Hashes the four version parts, then each play picture's id, width and height, up to the -1 end
// mark or the capacity. Ids out of range are skipped.
uint64_t CurrentReplayFingerprint() {
    uint64_t h = kFnvStart;
    h = FnvValue(h, uint32_t(KESTOVAR_VERSION_MAJOR));
    h = FnvValue(h, uint32_t(KESTOVAR_VERSION_MINOR));
    h = FnvValue(h, uint32_t(KESTOVAR_VERSION_PATCH));
    h = FnvValue(h, uint32_t(KESTOVAR_VERSION_TWEAK));
    for (int i = 0; i < kPlayPictureSetCapacity && playPictureSet[i] != -1; ++i) {
        const PictureId id = playPictureSet[i];
        if (id < 0 || id >= NUMSURFACES) continue;
        h = FnvValue(h, id);
        h = FnvValue(h, W(id));
        h = FnvValue(h, H(id));
    }
    return h;
}

// In playback, returns true only if the fingerprint matches. Otherwise it reports the refusal,
// shows the message, leaves for the destination and returns false. In recording, it snapshots the
// battle's starting state into a fresh header.
bool ReplayStageBegins(platform::Window& window) {
    replay.frameInStage = 0;
    if (replay.mode == Mode::Playing) {
        if (loaded.header.fingerprint == CurrentReplayFingerprint()) return true;
        DebugLog(replay_texts::kFingerprint);
        replayReport.refused = true;
        platform::ShowMessageBox({mainWindow, Tr(kWindowTitle), Tr(replay_texts::kFingerprint), platform::MessageIcon::Error,
                                  platform::MessageButtons::Ok, false});
        EnterDestination(window);
        return false;
    }
    if (replay.mode != Mode::Recording) return true;
    const BattleState& b = battle;
    ReplayHeader& h = replay.header;
    h = {};
    h.fingerprint = CurrentReplayFingerprint();
    h.course = b.course;
    h.stage = b.stage;
    h.score = b.score;
    h.stock = b.stock;
    h.frameCounter = b.frameCounter;
    h.nextExtend = b.nextExtend;
    h.bgScroll = b.bgScroll;
    h.overlayScroll = b.overlayScroll;
    h.headBlinkCounter = headBlinkCounter;
    if (Settings.fps30) h.flags |= kReplayHalfRate;
    if (b.shotHeld) h.flags |= kReplayShotHeld;
    for (const TransitionTile& t : transitionTiles)
        if (t.level > 0) h.flags |= kReplayCovered;
    recordCodeCount = 0;
    // The encoder's history is cleared to match the cursor's zeroed history, because both count
    // frames before the first as no input.
    replay.encoder = {};
    replay.overflow = false;
    replay.pendingRunId = 0;
    replay.pendingPlace = 255;
    return true;
}

bool ReplayPlaying() { return replay.mode == Mode::Playing; }

// The hook and frameInStage still advance after an overflow, but header.frames stops.
void ReplayRecordInputs(uint8_t bits) {
    if (replay.mode != Mode::Recording) return;
    if (replayFrameHook) replayFrameHook(replay.frameInStage);
    ++replay.frameInStage;
    if (replay.overflow) return;
    ++replay.header.frames;
    if (!replay.encoder.Add(bits, recordCodes, kReplayMaxCodes, recordCodeCount)) replay.overflow = true;
}

// Returns false when not playing or when the codes have run out. Running out is flagged so that
// ReplayStopPlayback does not count it as the viewer stopping.
bool ReplayNextInputs(uint8_t& bits) {
    if (replay.mode != Mode::Playing) return false;
    if (!replay.cursor.Next(loaded.codes.data(), loaded.codes.size(), bits)) {
        replay.inputsRanOut = true;
        return false;
    }
    if (replayFrameHook) replayFrameHook(replay.frameInStage);
    ++replay.frameInStage;
    ++replayReport.frames;
    return true;
}

// When recording, the caller carries on (false). In playback, the result is written into
// replayReport, the destination is entered, and true tells the caller to stop.
bool ReplayStageEnds(platform::Window& window, uint8_t outcome) {
    if (replay.mode == Mode::Recording) {
        WriteRecording(outcome);
        return false;
    }
    if (replay.mode != Mode::Playing) return false;
    replayReport.outcome = outcome;
    replayReport.stage = battle.stage;
    replayReport.score = battle.score;
    if (outcome == kReplayWon) {
        replayReport.total = battleResults.battleTotal;
        replayReport.seconds = int16_t(battleResults.secondsLeft);
        replayReport.life = int16_t(battleResults.lifeLeft);
    }
    EnterDestination(window);
    return true;
}

bool ReplayStopPlayback(platform::Window& window) {
    if (replay.mode != Mode::Playing) return false;
    replayReport.stage = battle.stage;
    replayReport.score = battle.score;
    // Counts as stopped only when the viewer ended the playback while inputs were still left.
    replayReport.stopped = !replay.inputsRanOut;
    // A recording that ends on the results board (the game was closed there) ends won.
    if (replay.inputsRanOut && battle.resultsDone && loaded.header.outcome == kReplayWon) {
        replayReport.outcome = kReplayWon;
        replayReport.total = battleResults.battleTotal;
        replayReport.seconds = int16_t(battleResults.secondsLeft);
        replayReport.life = int16_t(battleResults.lifeLeft);
    }
    EnterDestination(window);
    return true;
}

// Does nothing unless a game is being recorded and all three indices are in range.
void ReplayRankingEntered(int course, int stage, int place) {
    if (replay.mode != Mode::Recording || place < 0 || place >= kRankingPlaces || course < 0 ||
        course >= kRankingCourses || stage < 0 || stage >= kRankingStageSlots)
        return;
    RankingIndex index;
    LoadIndex(index);
    // The new id is used even if the write below fails; the index saved still carries the advanced
    // nextId.
    const uint64_t id = index.nextId++;
    // The battle has ended and the fight is all recorded: the entry's replay is written now, before
    // the index names it, so that a game closed or killed on the results board still leaves it.
    // The stage's end writes it again with the closing conversation.
    ReplayHeader h = replay.header;
    h.outcome = kReplayWon;
    h.codeCount = recordCodeCount;
    h.total = battleResults.battleTotal;
    h.seconds = int16_t(battleResults.secondsLeft);
    h.life = int16_t(battleResults.lifeLeft);
    h.runId = id;
    h.place = uint8_t(place);
    const bool written = !replay.overflow && MakeFolders(RankingFolder()) &&
                         WriteReplayFile(RunFile(id), h, recordCodes, recordCodeCount);
    if (!written) DebugLog("リプレイファイルの書き込みに失敗しました");
    // Every id from the entry's place downward moves down one place, and the last place's id falls
    // off. For place 1, slot[1] moves to slot[2], slot[2] to slot[3], and so on, and then slot[1]
    // gets the new id.
    uint64_t* slot = index.ids[course][stage];
    const uint64_t dropped = slot[kRankingPlaces - 1];
    for (int p = kRankingPlaces - 1; p > place; --p) slot[p] = slot[p - 1];
    // If the write failed, the shifted entry gets id 0, and RankingReplayStatus then reports None
    // for it.
    slot[place] = written ? id : 0;
    std::error_code ec;
    // If the index cannot be saved, the new file is removed so that no file is left without a name
    // in the index. The dropped id's file is kept, because the old index still names it.
    if (!SaveIndex(index)) {
        if (written) fs::remove(RunFile(id), ec);
        return;
    }
    if (written) {
        // Pending only when written, so WriteRecording rewrites this same file at the stage's end.
        replay.pendingRunId = id;
        replay.pendingPlace = uint8_t(place);
    }
    // The dropped entry's file is removed only after the new index, which no longer names it, has
    // been saved.
    if (dropped != 0) fs::remove(RunFile(dropped), ec);
}

// None means no folder, indices out of range, an entry with total 0, or no id. Lost means the file
// is unreadable or its header differs from the entry. Ready sets *path when path is non-null.
RankingReplay RankingReplayStatus(int course, int stage, int place, std::string* path) {
    if (replay.folder.empty() || course < 0 || course >= kRankingCourses || stage < 0 || stage >= kRankingStageSlots ||
        place < 0 || place >= kRankingPlaces)
        return RankingReplay::None;
    const RankingEntry& entry = rankingTable[course][stage][place];
    if (entry.total == 0) return RankingReplay::None;
    RankingIndex index;
    LoadIndex(index);
    const uint64_t id = index.ids[course][stage][place];
    if (id == 0) return RankingReplay::None;
    const std::string file = RunFile(id);
    ReplayFileData data;
    if (ReadReplayFile(file, data) != ReplayError::Ok) return RankingReplay::Lost;
    // The file must be the recording of this very entry, whatever happened to the index.
    const ReplayHeader& h = data.header;
    if (h.runId != id || h.outcome != kReplayWon || h.course != course || h.stage != stage || h.total != entry.total ||
        h.seconds != entry.seconds || h.life != entry.life)
        return RankingReplay::Lost;
    if (path) *path = file;
    return RankingReplay::Ready;
}

// Returns an empty string unless the status is Ready, because the path is set only in that case.
std::string RankingReplayPath(int course, int stage, int place) {
    std::string path;
    RankingReplayStatus(course, stage, place, &path);
    return path;
}

// Removes every entry of the ranking folder, including index.txt. Errors are ignored.
void RemoveRankingReplays() {
    if (replay.folder.empty()) return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RankingFolder(), ec)) fs::remove(entry.path(), ec);
}

ReplayError LoadReplayForPlayback(const std::string& path) {
    ReplayError error = ReadReplayFile(path, loaded);
    replay.playbackReady = error == ReplayError::Ok;
    return error;
}

const ReplayHeader& LoadedReplayHeader() { return loaded.header; }

// The cursor is reset so reading starts at the first code with a zeroed history.
void StartReplayPlayback(platform::Window& window, ReplayDestination destination) {
    replay.destination = destination;
    replay.mode = Mode::Playing;
    replay.cursor = {};
    replay.inputsRanOut = false;
    replayReport = {};
    // Static, so the address given to PlayScene stays valid after this call returns.
    static PlayStartRecord start;
    start = {kReplayPlaybackMode, loaded.header.course, loaded.header.stage};
    PlayScene(window, reinterpret_cast<intptr_t>(&start));
}

// A nonzero param only makes this function the current scene. The call with zero starts the
// playback, which returns to the title.
void ReplayCommandLineScene(platform::Window& window, intptr_t param) {
    if (param != 0) {
        currentScene = ReplayCommandLineScene;
        return;
    }
    StartReplayPlayback(window, ReplayDestination::Title);
}

// The inverse of the snapshot taken in ReplayStageBegins, so playback starts from the recording's
// first-frame state.
void ApplyReplayStart() {
    const ReplayHeader& h = loaded.header;
    BattleState& b = battle;
    b.course = h.course;
    b.stage = h.stage;
    b.score = h.score;
    b.stock = h.stock;
    b.frameCounter = h.frameCounter;
    b.nextExtend = h.nextExtend;
    b.bgScroll = h.bgScroll;
    b.overlayScroll = h.overlayScroll;
    b.shotHeld = (h.flags & kReplayShotHeld) != 0;
    headBlinkCounter = h.headBlinkCounter;
    // The tiles are either covered at once or all cleared, so the screen matches the recorded
    // covered flag in both cases.
    if (h.flags & kReplayCovered) CoverAtOnce();
    else
        for (TransitionTile& t : transitionTiles) t.level = 0;
}

void DrawReplayCaption() {
    Sprite(PIC_KAIWA_WINDOW_STAGE, 23, 50);
    BattleText(kFontMedium, CaptionText(), 32, 62, kOpaque);
}

// Hashes the battle's JSON, the random state, the blink counter, the boss's life, and the
// positions of live shots, bullets, counter shots and explosions.
uint64_t BattleStateHash() {
    uint64_t h = kFnvStart;
    // The ranking place made is no part of the battle: a replay being watched enters none.
    const int32_t newPlace = battleResults.newPlace;
    // Cleared only while the JSON is built and then restored, so the hash does not depend on
    // whether this run made a ranking place.
    battleResults.newPlace = -1;
    const std::string state = BattleStateJson();
    battleResults.newPlace = newPlace;
    h = Fnv(h, state.data(), state.size());
    h = FnvValue(h, gameRandState);
    h = FnvValue(h, headBlinkCounter);
    h = FnvValue(h, BossLifePercent());
    // Empty slots (state or picture 0) are skipped, so whatever they hold does not change the
    // hash.
    for (const PlayerShot& s : playerShots) {
        if (s.state == 0) continue;
        h = FnvValue(h, s.x), h = FnvValue(h, s.y), h = FnvValue(h, s.angle), h = FnvValue(h, s.state);
    }
    for (const EnemyBullet& e : enemyBullets) {
        if (e.picture == 0) continue;
        h = FnvValue(h, e.x), h = FnvValue(h, e.y), h = FnvValue(h, e.angle), h = FnvValue(h, e.picture);
    }
    for (const CounterShot& c : counterShots) {
        if (c.picture == 0) continue;
        h = FnvValue(h, c.x), h = FnvValue(h, c.y), h = FnvValue(h, c.age);
    }
    for (const Explosion& e : explosions) {
        if (e.picture == 0) continue;
        h = FnvValue(h, e.x), h = FnvValue(h, e.y), h = FnvValue(h, e.frame);
    }
    return h;
}
