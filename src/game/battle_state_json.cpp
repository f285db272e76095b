/*
 * Writes the battle record, the last results, the boss's life percent and the raw random state as
 * one flat JSON object, in a fixed order. A single lambda appends each pair and handles the
 * commas. Nothing is escaped: every name is a fixed identifier and every value is a number or a
 * bare literal. The boss value comes from the installed handlers, so it reads 0 when no boss is
 * installed.
 */
#include "game/battle_state_json.h"

#include <sstream>

#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/game_rand.h"

std::string BattleStateJson() {
    const BattleState& b = battle;
    const BattleResults& r = battleResults;
    std::ostringstream out;
    out << "{";
    bool first = true;
    // The generic lambda takes each value as its own type, so the int16_t and uint32_t fields
    // print as numbers. `first` leaves the comma off the first pair only.
    auto field = [&](const char* name, auto value) {
        out << (first ? "" : ", ") << '"' << name << "\": " << value;
        first = false;
    };
    field("stage", b.stage);
    field("course", b.course);
    field("sceneStep", b.sceneStep);
    field("frameCounter", b.frameCounter);
    // Booleans go in as the unquoted words true and false, which JSON reads as literals rather
    // than strings.
    field("needsStageSetup", b.needsStageSetup ? "true" : "false");
    field("playerX", b.playerX);
    field("playerY", b.playerY);
    field("damage", b.damage);
    field("invulnTimer", b.invulnTimer);
    field("readyTimer", b.readyTimer);
    field("timeLeft", b.timeLeft);
    field("score", b.score);
    field("stock", b.stock);
    field("nextExtend", b.nextExtend);
    field("extendTimer", b.extendTimer);
    field("pauseStep", b.pauseStep);
    field("pauseCursor", b.pauseCursor);
    field("musicFade", b.musicFade);
    field("deathTimer", b.deathTimer);
    field("fadeInLevel", b.fadeInLevel);
    field("shotCooldown", b.shotCooldown);
    field("shotHeld", b.shotHeld ? "true" : "false");
    field("demoFrame", b.demoFrame);
    field("navigatorX", b.navigatorX);
    field("navigatorY", b.navigatorY);
    field("bgScroll", b.bgScroll);
    field("overlayScroll", b.overlayScroll);
    field("stagePicturePos", b.stagePicturePos);
    field("resultsDone", b.resultsDone ? "true" : "false");
    field("secondsLeft", r.secondsLeft);
    field("lifeLeft", r.lifeLeft);
    field("timeBonus", r.timeBonus);
    field("lifeBonus", r.lifeBonus);
    field("battleTotal", r.battleTotal);
    field("newPlace", r.newPlace);
    field("bossLifePercent", BossLifePercent());
    field("randState", gameRandState);
    out << "}";
    return out.str();
}
