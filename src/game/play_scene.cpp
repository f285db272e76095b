/*
 * Runs the play scene one frame per call. A call with a start record first resets the run. Every
 * call then sets up the stage when needed, draws the background, reads input from the player, a
 * replay or the demonstration table, moves the world unless paused, and draws. After that it steps
 * the dialogue, extra lives, the pause menu, the fade-in, the knock-out and the music fade.
 * Progress is kept in battle.sceneStep: positive values are talk lines, 0 and -1 the fight, 10000
 * up the closing talk and 20000 up the exit. A call that enters another scene or ends a replay
 * returns at once.
 */
#include "game/play_scene.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "services/debug_log.h"
#include "services/frame.h"
#include "game/bosses/boss_framework.h"
#include "game/demo_input_table.h"
#include "game/game_rand.h"
#include "game/hud.h"
#include "game/player.h"
#include "game/replay.h"
#include "game/pools.h"
#include "game/results.h"
#include "game/sprite.h"
#include "graphics/picture_sets.h"
#include "input/input.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "services/settings.h"
#include "scenes/title.h"
#include "sound/sound.h"

BattleState battle;
BattleResults battleResults;
// The generator starts from the stage seed, and StageSetup reseeds it on every setup.
uint32_t gameRandState = kStageRandSeed;

namespace {

void SleepMainThread(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr int16_t kTimeLimit = 3600;
constexpr int16_t kLastSeconds = 600;
constexpr int16_t kReadyStart = 60;
constexpr int16_t kReadyEnd = -80;
constexpr int16_t kStartInvulnerable = 60;
constexpr int16_t kHitInvulnerable = 120;
constexpr int16_t kClosingStart = 10000;
constexpr int16_t kLeaving = 20000;
constexpr int16_t kLastStage = 2;
constexpr int16_t kStartStock = 3;
constexpr int16_t kMaxStock = 4;
constexpr uint32_t kExtendEvery = 50000;
constexpr int32_t kMusicFadeStep = 167;
constexpr int32_t kMusicSilent = 10000;
constexpr int16_t kPauseOpen = 30;
constexpr int16_t kPauseClosed = 60;
constexpr int16_t kDeathMessageEnd = 250;
constexpr int16_t kGameOver = 10000;
constexpr int kPlayListSearch = 193;

// One frame's input as the scene uses it, after replay, demonstration table, autofire and latched
// pause have been applied.
struct FrameInput {
    FrameControls controls;
    bool shotButton;
    bool pauseButton;
    bool menuUp, menuDown;
    bool ctrl;  // the dialogue's race key
};

// A pause the player did not press for (the window lost its focus, a pad was pulled out): the
// menu opens as soon as the fight lets it, never during READY nor while shot is held.
bool pauseWanted = false;
// Autofire: shot held since a frame in which it fired for the player; outside the fight such a
// hold is no press until it is let go, so that it never runs through talk, menus or results.
bool autofireHolding = false;

// With autofire the volley sees the held shot as tapping on every other frame, the fastest the
// volley allows; what it sees is what the replay records.
void ApplyAutofire(FrameInput& in) {
    const bool held = in.shotButton;
    if (!held) {
        autofireHolding = false;
        return;
    }
    if (FightRunning() && battle.pauseStep == 0) {
        autofireHolding = true;
        // The press is derived from the volley's own record of the last frame. A held button is
        // therefore answered as a fresh press only when shotHeld says it was released.
        in.shotButton = !battle.shotHeld;
        // The released frames are no pause either: pausing waits for shot to be let go.
        in.pauseButton = false;
    } else if (autofireHolding) {
        // Once the fight has ended or paused under an autofire hold, the hold reads as no press
        // until the button is released. This way it cannot skip talk lines or pick in the menu.
        in.shotButton = false;
    }
}

// Answers the latched pause into this frame's input once the fight allows it.
void ApplyWantedPause(FrameInput& in, bool shotHeld) {
    if (!pauseWanted) return;
    // The latch is dropped when the fight is over or the menu is already open, so a stale pause
    // never fires later.
    if (!FightRunning() || battle.pauseStep != 0) {
        pauseWanted = false;
        return;
    }
    // The latch waits through the READY countdown and while shot is held, and stays set until both
    // allow it.
    if (battle.readyTimer >= 1 || shotHeld) return;
    in.pauseButton = true;
    pauseWanted = false;
}

bool IsScrollingBackground(PictureId id) {
    return id == PIC_BG02 || id == PIC_BG03 || id == PIC_BG04 || id == PIC_BG07;
}

// The scroll speed is 4 pixels per frame during the closing talk and the exit, and 1 otherwise.
int16_t ScrollStep() { return battle.sceneStep >= kClosingStart ? 4 : 1; }

void AdvanceScroll(int16_t& scroll) {
    scroll = int16_t(scroll + ScrollStep());
    // The picture is drawn twice, at -scroll and at 640 - scroll. Wrapping to 0 after 640
    // therefore keeps the scroll seamless.
    if (scroll > kScreenWidth) scroll = 0;
}

void FindStagePicturePos() {
    // Falls back to the fixed position when the loading marker is not found. The limit keeps both
    // the search and the slot after the marker inside the set.
    int pos = kPlayPictureSetFixed;
    const int limit = std::min(kPlayListSearch, kPlayPictureSetCapacity - 1);
    for (int i = 0; i < limit; ++i) {
        if (playPictureSet[i] == PIC_LOADING_MOZI) {
            pos = i + 1;
            break;
        }
    }
    battle.stagePicturePos = int16_t(pos);
    // The position is written both to the battle record and to the picture set's global.
    stagePicturePos = pos;
}

void StageSetup() {
    BattleState& b = battle;
    DebugLogF("[playgame] stage=%d", b.stage + 1);
    // Setup runs at each stage start and again after a lost life. A retry therefore replays the
    // same random draws for the same inputs.
    SeedGameRand(kStageRandSeed);
    b.timeLeft = kTimeLimit;
    StopBgm();
    playPictureSet[b.stagePicturePos] = -1;  // an unknown stage has no pictures of its own
    // The installer writes the stage's pictures and a closing -1 from this position.
    // LoadPictureSet then loads the whole set.
    InstallStageBoss(b.stage, &playPictureSet[b.stagePicturePos]);
    LoadPictureSet(playPictureSet, true);
    b.musicFade = 0;
    // Stages 0..2 play tracks 1..3. Any other stage runs without music.
    if (b.stage >= 0 && b.stage <= kLastStage) StartBgmTrack(b.stage + 1);
    b.playerX = kPlayerStartX;
    b.playerY = kPlayerStartY;
    b.needsStageSetup = false;
    // Step 1 is the first line of the opening talk, so every setup starts with the dialogue.
    b.sceneStep = 1;
    ClearPools();
    b.damage = 0;
    b.readyTimer = kReadyStart;
    b.invulnTimer = kStartInvulnerable;
    b.shotCooldown = 0;
    b.resultsDone = false;
    battleResults = {0, 0, 0, 0, 0, -1};
    b.extendTimer = 0;
    // Both draws come from the freshly seeded generator, so the navigator starts at the same spot
    // on every retry. x falls in 100..499 and y in 100..249.
    b.navigatorX = 100 + GameRand() % 400;
    b.navigatorY = 100 + GameRand() % 150;
}

uint8_t InputBits(const FrameInput& in) {
    const FrameControls& c = in.controls;
    // The menu keys are recorded rather than the resolved directions. ApplyBits resolves them
    // again with up winning over down and left over right, the same rule as live play.
    return uint8_t((in.menuUp ? kReplayUp : 0) | (in.menuDown ? kReplayDown : 0) | (c.left ? kReplayLeft : 0) |
                   (c.right ? kReplayRight : 0) | (in.shotButton ? kReplayShot : 0) |
                   (in.pauseButton ? kReplayPause : 0) | (in.ctrl ? kReplayCtrl : 0));
}

void ApplyBits(uint8_t bits, FrameInput& in) {
    FrameControls& c = in.controls;
    in.menuUp = (bits & kReplayUp) != 0;
    in.menuDown = (bits & kReplayDown) != 0;
    c.up = in.menuUp;
    c.down = !c.up && in.menuDown;
    c.left = (bits & kReplayLeft) != 0;
    c.right = !c.left && (bits & kReplayRight) != 0;
    in.shotButton = (bits & kReplayShot) != 0;
    in.pauseButton = (bits & kReplayPause) != 0;
    in.ctrl = (bits & kReplayCtrl) != 0;
    // Shot wins over pause when both bits are set, as in live play.
    c.action = in.shotButton ? PlayerAction::Shot : in.pauseButton ? PlayerAction::Pause : PlayerAction::None;
}

void DrawBackground() {
    const PictureId back = playPictureSet[battle.stagePicturePos];
    // A -1 at the stage position means the stage has no pictures, so the slot after it is not
    // read.
    const PictureId over = back == -1 ? PictureId(-1) : playPictureSet[battle.stagePicturePos + 1];
    const bool paused = battle.pauseStep != 0;
    // There are three layouts: a scrolling background under a fixed overlay, a fixed background
    // under the scrolling gradation, or both fixed.
    if (IsScrollingBackground(back)) {
        Sprite(back, -battle.bgScroll, 0);
        Sprite(back, kScreenWidth - battle.bgScroll, 0);
        // The scroll freezes while the pause menu is up, but the background is still drawn.
        if (!paused) AdvanceScroll(battle.bgScroll);
        Sprite(over, 0, 0);
    } else if (over == PIC_BG_BLACK_GRADATION02) {
        Sprite(back, 0, 0);
        Sprite(over, -battle.overlayScroll, 0);
        Sprite(over, kScreenWidth - battle.overlayScroll, 0);
        if (!paused) AdvanceScroll(battle.overlayScroll);
    } else {
        Sprite(back, 0, 0);
        Sprite(over, 0, 0);
    }
}

// Reads this frame's input. False when the demonstration ends (the title has been entered).
bool ReadInput(platform::Window& window, FrameInput& in) {
    // The poll comes first so that every query below sees the same snapshot. Resetting `in` leaves
    // every unset control false.
    InputQuery(INPUT_POLL);
    in = {};
    in.menuUp = InputQuery(INPUT_UP);
    in.menuDown = InputQuery(INPUT_DOWN);
    FrameControls& c = in.controls;
    if (ReplayPlaying()) {
        // The viewer's pause ends the playback; the recorded pause button acts as it did.
        uint8_t bits = 0;
        // Playback ends when the viewer presses pause or when the recorded inputs run out. The
        // false return stops the rest of the frame.
        if (InputQuery(INPUT_PAUSE) || !ReplayNextInputs(bits)) {
            ReplayStopPlayback(window);
            return false;
        }
        ApplyBits(bits, in);
        return true;
    }
    // A demoFrame of -1 means live play. Any other value is an index into the demonstration table.
    if (battle.demoFrame == -1) {
        c.up = in.menuUp;
        c.down = !c.up && in.menuDown;
        c.left = InputQuery(INPUT_LEFT);
        c.right = !c.left && InputQuery(INPUT_RIGHT);
        in.shotButton = InputQuery(INPUT_SHOT);
        in.pauseButton = InputQuery(INPUT_PAUSE);
        const bool shotHeld = in.shotButton;
        // A pad pulled out in the fight pauses it; elsewhere nothing notices.
        if (PadPulledOutAtLastPoll() && FightRunning()) pauseWanted = true;
        if (Settings.Autofire) ApplyAutofire(in);
        // The raw shot state is passed in, taken before autofire changed it. A held button
        // therefore delays the latched pause even on autofire's released frames.
        ApplyWantedPause(in, shotHeld);
        c.action = in.shotButton ? PlayerAction::Shot : in.pauseButton ? PlayerAction::Pause : PlayerAction::None;
        in.ctrl = CtrlKeyHeld();
        // Recording happens after autofire and the latch, so a replay feeds the volley exactly
        // what it saw live.
        ReplayRecordInputs(InputBits(in));
        return true;
    }
    // The end of the table returns to the title.
    if (battle.demoFrame < 0 || battle.demoFrame >= kDemoInputTableSize) {
        TitleScene(window, 1);
        return false;
    }
    const uint8_t bits = DemoInputTable[battle.demoFrame];
    c.up = (bits & kDemoUp) != 0;
    c.down = !c.up && (bits & kDemoDown) != 0;
    c.left = (bits & kDemoLeft) != 0;
    c.right = !c.left && (bits & kDemoRight) != 0;
    in.shotButton = (bits & kDemoShot) != 0;
    c.action = in.shotButton ? PlayerAction::Shot : PlayerAction::None;
    // Any shot or pause press leaves the demonstration at once, and the frame stops.
    if (InputQuery(INPUT_SHOT) || InputQuery(INPUT_PAUSE)) {
        TitleScene(window, 1);
        return false;
    }
    ++battle.demoFrame;
    return true;
}

void Control(const FrameInput& in) {
    BattleState& b = battle;
    if (FightRunning()) {
        MovePlayer(in.controls);
        FireVolley(in.controls);
        // Pause opens only once the READY countdown has reached 0 or below.
        if (in.controls.action == PlayerAction::Pause && b.readyTimer < 1) b.pauseStep = 1;
        if (b.invulnTimer > 0) --b.invulnTimer;
    } else if (b.sceneStep >= 1 && b.fadeInLevel == 0) {
        if (in.ctrl || in.pauseButton) {
            ++b.sceneStep;
        } else if (in.shotButton && !b.shotHeld) {
            ++b.sceneStep;
        }
        b.shotHeld = in.shotButton;
    }
    // The cooldown counts down on every unpaused frame, in or out of the fight.
    if (b.shotCooldown > 0) --b.shotCooldown;
}

void UpdateWorld() {
    BattleState& b = battle;
    MovePlayerShots();
    UpdateEnemyBullets();
    if (bossHandlers.update) bossHandlers.update();
    // Each touch adds 30 damage and 120 frames of invulnerability. Three touches leave 90, and the
    // fourth reaches 120, which knocks the player out.
    if (b.invulnTimer == 0 && b.readyTimer < 1 && b.damage < 100 && bossHandlers.touchPlayer &&
        bossHandlers.touchPlayer()) {
        b.damage += 30;
        b.invulnTimer = kHitInvulnerable;
        PlayEffect(WAV_DAMAGE);
    }
    // Time runs only in the fight while the boss has life left. With no boss installed,
    // BossLifePercent is 0 and the clock stands still.
    if (b.sceneStep <= 0 && b.damage < 100 && BossLifePercent() > 0) {
        --b.timeLeft;
        if (b.timeLeft < 0) {
            // Running out of time is handled as a knock-out by setting damage to 100.
            b.damage = 100;
        } else if (b.timeLeft <= kLastSeconds && b.timeLeft % 60 == 0 && b.timeLeft > 0) {
            PlayEffect(WAV_RA);
        }
    }
}

void DrawPlayField() {
    DrawPlayer();
    MoveAndDrawNavigator();
    if (bossHandlers.draw) bossHandlers.draw();
    DrawPlayerShots();
    DrawEnemyBullets();
    DrawExplosions();
    DrawCounterShots();
}

// Answers true when the knock-out started this frame.
bool DrawHudOrKnockOut() {
    bool started = false;
    DrawHudPortrait();
    if (battle.damage < 100) {
        DrawPlayerMeter();
    } else if (battle.deathTimer == 0) {
        battle.deathTimer = 1;
        StopBgm();
        knockOutStandStill(kKnockOutStandStillMs);
        PlayEffect(WAV_ENEMY_KNOCKDOWN);
        started = true;
    }
    DrawHudRest();
    return started;
}

enum class StepResult { GoOn, EndCall };

StepResult HandleStep(platform::Window& window) {
    BattleState& b = battle;
    // Steps 1..19999 and the notice step -1 go to the dialogue, and its answer decides what
    // happens next.
    if ((b.sceneStep >= 1 && b.sceneStep < kLeaving) || b.sceneStep == -1) {
        switch (ShowDialogueLine(b.stage, b.sceneStep)) {
            case kDialogueOpeningDone:
                b.sceneStep = 0;
                break;
            case kDialogueResults:
                if (!b.resultsDone) {
                    // This computes while resultsDone is false and draws the results board
                    // otherwise.
                    ComputeBattleResults();
                } else {
                    DrawResultsBoard();
                }
                break;
            case kDialogueClosingDone:
                TileTransition(kTileCover, 1);
                // The music fade and the exit step start together with the covering transition.
                b.musicFade = 1;
                b.sceneStep = kLeaving;
                break;
            default:
                break;
        }
    } else if (b.sceneStep >= kLeaving) {
        // The exit ends when the cover transition answers 2. A replay may end the call first.
        // Otherwise the next stage is set up behind a fade-in, or the title follows the last
        // stage.
        if (TileTransition(kTileCover, 0) == 2) {
            if (ReplayStageEnds(window, kReplayWon)) return StepResult::EndCall;
            if (b.stage < kLastStage) {
                ++b.stage;
                b.needsStageSetup = true;
                b.fadeInLevel = 1;
            } else {
                TitleScene(window, 1);
            }
            return StepResult::EndCall;
        }
    }
    return StepResult::GoOn;
}

void GrantExtraLife() {
    BattleState& b = battle;
    // Only one life is granted per frame. Example: score 120000 against a threshold of 100000
    // grants one life and raises the threshold to 150000. The next frame sees 120000 < 150000.
    if (b.score < b.nextExtend) return;
    if (b.stock < kMaxStock) {
        ++b.stock;
        PlayEffect(WAV_CHARGESHOT_CHARGE1);
        b.extendTimer = 1;
    }
    // The threshold rises even when the stock is full. Once it passes the score cap, no more lives
    // come: for example, 9950000 becomes 10000000.
    if (b.nextExtend < kScoreCap) b.nextExtend += kExtendEvery;
}

// Answers true when YES closed the menu and the title has been entered.
bool RunPauseMenu(platform::Window& window, const FrameInput& in) {
    BattleState& b = battle;
    // pauseStep 1..29 zooms the window in, 30 waits for the menu, 31..59 zooms it out, and 60
    // closes it back to 0.
    if (b.pauseStep >= 1 && b.pauseStep < kPauseOpen) {
        ++b.pauseStep;
        // Each opening starts with the cursor on NO.
        if (b.pauseStep == kPauseOpen) b.pauseCursor = 1;
        DrawPauseZoom(b.pauseStep);
    } else if (b.pauseStep == kPauseOpen) {
        if (in.menuUp) {
            if (b.pauseCursor == 1) {
                b.pauseCursor = 0;
                PlayEffect(WAV_MENU_SELECT);
            }
        } else if (in.menuDown) {
            if (b.pauseCursor == 0) {
                b.pauseCursor = 1;
                PlayEffect(WAV_MENU_SELECT);
            }
        } else if (in.pauseButton) {
            // The pause button closes the menu as if NO were chosen.
            b.pauseStep = kPauseOpen + 1;
            b.pauseCursor = 1;
        } else if (in.shotButton) {
            b.pauseStep = kPauseOpen + 1;
            PlayEffect(WAV_MENU_DECIDE);
            // Choosing YES starts the music fade while the window zooms out.
            if (b.pauseCursor == 0) b.musicFade = 1;
        }
        DrawPauseMenu();
    } else if (b.pauseStep > kPauseOpen && b.pauseStep < kPauseClosed) {
        ++b.pauseStep;
        DrawPauseZoom(kPauseClosed - b.pauseStep);
        if (b.pauseStep == kPauseClosed) {
            b.pauseStep = 0;
            // YES leaves for the title, unless a replay ends the call first.
            if (b.pauseCursor == 0) {
                if (ReplayStageEnds(window, kReplayQuit)) return true;
                TitleScene(window, 1);
                return true;
            }
        }
    }
    return false;
}

// Answers true when the game is over and the title has been entered.
bool RunKnockOut(platform::Window& window, bool startedThisFrame) {
    BattleState& b = battle;
    // Only a running knock-out is handled: deathTimer 0 is none and 10000 means the game is over.
    if (b.deathTimer <= 0 || b.deathTimer >= kGameOver) return false;
    // The frame that started the knock-out keeps the timer at 1, so the message starts on the next
    // frame.
    if (!startedThisFrame) ++b.deathTimer;
    if (b.deathTimer >= 2 && b.deathTimer < kDeathMessageEnd) {
        ShowDialogueLine(-1, b.stock == 0 ? 3 : b.timeLeft < 0 ? 2 : 1);
    } else if (b.deathTimer == kDeathMessageEnd) {
        if (b.stock == 0) {
            b.deathTimer = kGameOver;
            b.damage = 0;
            if (ReplayStageEnds(window, kReplayLost)) return true;
            TitleScene(window, 1);
            return true;
        }
        // At frame 250 a life is spent and the cover transition starts. The frames after it wait
        // for that transition, then set the same stage up again with the score kept.
        --b.stock;
        TileTransition(kTileCover, 1);
    } else if (b.deathTimer > kDeathMessageEnd) {
        if (TileTransition(kTileCover, 0) == 2) {
            if (ReplayStageEnds(window, kReplayLost)) return true;
            b.needsStageSetup = true;
            b.damage = 0;
            b.fadeInLevel = 1;
            b.deathTimer = 0;
        }
    }
    return false;
}

void AdvanceMusicFade() {
    BattleState& b = battle;
    // The fade runs only between 1 and 10000, and only while this scene is current.
    if (b.musicFade <= 0 || b.musicFade >= kMusicSilent || currentScene != PlayScene) return;
    // Starting at 1, the fade passes 10000 after 60 frames (1 + 60 × 167 = 10021). It is then
    // clamped, and the music is stopped.
    b.musicFade += kMusicFadeStep;
    if (b.musicFade > kMusicSilent) {
        b.musicFade = kMusicSilent;
        StopBgm();
    }
    SetBgmVolume(-b.musicFade);
}

void Enter(const PlayStartRecord& start) {
    BattleState& b = battle;
    DebugLog("[playgame] init");
    // Resets the whole run. The stage itself is set up by the first RunFrame, since
    // needsStageSetup is true.
    b.playerX = b.playerY = 0;
    b.demoFrame = -1;
    b.frameCounter = 0;
    b.timeLeft = kTimeLimit;
    b.fadeInLevel = 1;
    b.needsStageSetup = true;
    b.deathTimer = 0;
    b.pauseStep = 0;
    b.score = 0;
    b.stock = kStartStock;
    b.nextExtend = kExtendEvery;
    b.musicFade = 0;
    pauseWanted = false;
    autofireHolding = false;
    FindStagePicturePos();
    if (start.mode == kDemonstrationMode) {
        DebugLog("デモンストレーションを開始します");
        ReplayNothingBegins();
        b.stage = 0;
        // The demonstration always plays the first stage on course 1, NORMAL.
        b.course = 1;
        b.demoFrame = 0;
    } else if (start.mode == kReplayPlaybackMode && ReplayPlaying()) {
        // A playback start takes its stage and course from the replay.
        ApplyReplayStart();
    } else {
        ReplayGameBegins();
        // A stage this build does not have starts the run from the first one.
        b.stage = start.stage >= 0 && start.stage <= kLastStage ? start.stage : 0;
        b.course = start.course;
    }
}

void RunFrame(platform::Window& window) {
    BattleState& b = battle;
    // The replay hook may end the frame right after setup.
    if (b.needsStageSetup) {
        StageSetup();
        if (!ReplayStageBegins(window)) return;
    }
    playerPose = 0;
    DrawBackground();

    FrameInput in;
    if (!ReadInput(window, in)) return;

    // While the pause menu is up, control and the world stand still, but drawing continues.
    if (b.pauseStep == 0) Control(in);
    if (b.pauseStep == 0) UpdateWorld();

    DrawPlayField();
    const bool knockOutStarted = DrawHudOrKnockOut();

    // Talk does not advance while paused, after time has run out, or during a knock-out.
    if (b.pauseStep == 0 && b.timeLeft >= 0 && b.damage < 100) {
        if (HandleStep(window) == StepResult::EndCall) return;
    }

    // During the exit the player flies off to the right and speeds up. Example: at x = 300 she
    // moves 4 + 10 = 14 pixels.
    if (b.sceneStep >= kLeaving && b.playerX < kScreenWidth) b.playerX += 4 + b.playerX / 30;

    // The countdown falls from 60 to -80 over the fight's first 140 frames. The caption is drawn
    // with the value after the decrement.
    if (b.sceneStep <= 0 && b.pauseStep == 0 && b.readyTimer > kReadyEnd) {
        --b.readyTimer;
        DrawReadyCaption(b.readyTimer);
    }

    GrantExtraLife();
    if (RunPauseMenu(window, in)) return;
    if (b.demoFrame != -1) DrawDemonstrationCaption();
    if (ReplayPlaying()) DrawReplayCaption();

    if (b.fadeInLevel != 0) {
        // The level climbs by 5 up to 255, but the shown code only tests it against 0. It is
        // cleared once the uncover transition answers 2, which then lets talk advance.
        b.fadeInLevel = int16_t(std::min(b.fadeInLevel + 5, 255));
        if (TileTransition(kTileUncover, 0) == 2) b.fadeInLevel = 0;
    }

    if (RunKnockOut(window, knockOutStarted)) return;
    AdvanceMusicFade();
    // frameCounter cycles 0..359. The boss animations and every-fourth-frame tests are built on
    // this cycle.
    if (++b.frameCounter > 359) b.frameCounter = 0;
}

}  // namespace

// By default this sleeps on the main thread. The pointer can be replaced so that a knock-out does
// not hold the frame.
void (*knockOutStandStill)(uint32_t milliseconds) = SleepMainThread;

void PauseFightSoon() {
    // Only live play of the running fight in this scene takes the latch; a demonstration or replay
    // never does.
    if (currentScene == PlayScene && battle.demoFrame == -1 && !ReplayPlaying() && FightRunning()) pauseWanted = true;
}

void PlayScene(platform::Window& window, intptr_t param) {
    // A non-zero param is the address of a start record and begins a new run. Zero just runs the
    // next frame.
    if (param != 0) {
        currentScene = PlayScene;
        Enter(*reinterpret_cast<const PlayStartRecord*>(param));
    }
    RunFrame(window);
}
