#pragma once
#include <cstdint>

// How a scene enters the play scene.
struct PlayStartRecord {
    int16_t mode;    // 99 = demonstration, anything else a normal run
    int16_t course;  // 0 EASY, 1 NORMAL, 2 HARD
    int16_t stage;   // 0-based; not read in the demonstration
};
inline constexpr int16_t kDemonstrationMode = 99;

// The play scene's one state record. Kept a plain struct so that tools can read and write every
// field by name.
struct BattleState {
    int16_t stage;
    int16_t course;
    int16_t sceneStep;
    int16_t frameCounter;
    bool needsStageSetup;
    int32_t playerX;
    int32_t playerY;
    double damage;
    int16_t invulnTimer;
    int16_t readyTimer;
    int16_t timeLeft;
    uint32_t score;
    int16_t stock;
    uint32_t nextExtend;
    int32_t extendTimer;
    int16_t pauseStep;
    int16_t pauseCursor;
    int32_t musicFade;
    int16_t deathTimer;
    int16_t fadeInLevel;
    int16_t shotCooldown;
    bool shotHeld;
    int32_t demoFrame;
    int32_t navigatorX;
    int32_t navigatorY;
    int16_t bgScroll;
    int16_t overlayScroll;
    int16_t stagePicturePos;
    bool resultsDone;
};

extern BattleState battle;

// The values of the last results computation of the stage.
struct BattleResults {
    uint32_t secondsLeft;
    uint32_t lifeLeft;
    uint32_t timeBonus;
    uint32_t lifeBonus;
    uint32_t battleTotal;
    int32_t newPlace;  // place in the ranking, -1 for none
};

extern BattleResults battleResults;

inline constexpr uint32_t kScoreCap = 9999999;
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// Adds to the score, never above the cap.
inline void AddScore(uint32_t points) {
    uint64_t sum = uint64_t(battle.score) + points;
    battle.score = sum > kScoreCap ? kScoreCap : uint32_t(sum);
}

// True while the fight runs: the controls, the time limit and the fight's hit tests work.
inline bool FightRunning() { return battle.sceneStep <= 0 && battle.timeLeft >= 0 && battle.damage < 100; }
