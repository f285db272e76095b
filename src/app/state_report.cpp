/*
 * Builds a JSON text of the run's state: frames run, the current scene's name, the BGM volume, the
 * given exit code, the boss's life percent, the battle state and every ranking entry, with
 * SceneName turning the scene pointer into a name.
 */
#include "app/state_report.h"

#include <sstream>

#include "services/frame.h"
#include "app/program.h"
#include "game/battle_state_json.h"
#include "game/bosses/boss_framework.h"
#include "game/play_scene.h"
#include "services/ranking_table.h"
#include "graphics/opening_logo.h"
#include "scenes/music_room.h"
#include "scenes/ranking_scene.h"
#include "scenes/title.h"
#include "sound/sound.h"

namespace {

// Compares the pointer with each known scene function; null gives "none" and any other pointer
// "unknown".
const char* SceneName(SceneProc scene) {
    if (scene == nullptr) return "none";
    if (scene == OpeningLogoScene) return "OpeningLogoScene";
    if (scene == TitleScene) return "TitleScene";
    if (scene == RankingScene) return "RankingScene";
    if (scene == MusicRoomScene) return "MusicRoomScene";
    if (scene == PlayScene) return "PlayScene";
    if (scene == ProgramExitScene) return "ProgramExitScene";
    return "unknown";
}

}  // namespace

std::string GameStateJson(int exitCode) {
    std::ostringstream out;
    out << "{\n  \"frames\": " << framesRun << ",\n  \"scene\": \"" << SceneName(currentScene) << "\",\n"
        << "  \"bgmVolume\": " << bgmVolume << ",\n  \"exitCode\": " << exitCode << ",\n"
        << "  \"lifePercent\": " << BossLifePercent() << ",\n  \"battle\": " << BattleStateJson() << ",\n  \"ranking\": [";
    // Every entry after the first is preceded by a comma, so the array holds no trailing
    // separator.
    bool first = true;
    // Courses, stages and entries are flattened in table order into one array of [total, seconds,
    // life] triples.
    for (const auto& course : rankingTable)
        for (const auto& stage : course)
            for (const RankingEntry& e : stage) {
                out << (first ? "\n    " : ",\n    ") << '[' << e.total << ", " << e.seconds << ", " << e.life << ']';
                first = false;
            }
    out << "\n  ]\n}\n";
    return out.str();
}
