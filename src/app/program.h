#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/clock.h"

// How the program runs: the real game, or the headless runner and tests.
struct ProgramOptions {
    std::string commandLine;     // the arguments after the program name joined with blanks
    std::string programFile;     // full path of the program; its folder becomes the working folder
    bool headless = false;       // dummy video, software renderer, null audio, no dialogs shown
    std::unique_ptr<platform::Clock> clock;  // default: the real clock
    std::string audioCapture;    // headless: a WAV file of everything the mixer played ("" = none)
    std::string instanceDir;     // where the single-instance lock lives ("" = the user's runtime dir)
    bool recordReplays = true;   // battles played are recorded into the replay folder
    std::string replayFolder;    // "" = the replay folder of the file locations
    std::string replayFile;      // a replay to play at start-up instead of the opening (then the title)
    bool drawNothing = false;    // no frame drawn or presented (the game runs the same without)
    // Called before each frame with the number of frames run so far.
    std::function<void(uint64_t frame)> beforeFrame;
    // Called after each successful present with the frame number.
    std::function<void(uint64_t frame)> afterPresent;
    // Called after each frame; returning false ends the run as if the window were closed.
    std::function<bool(uint64_t frame)> afterFrame;
    // Tests: a simulated display. With a refresh rate set, these stand for what the renderer and
    // the screen report, and `presentWait` runs inside every present (it waits on the run's clock
    // as a present on the retrace would).
    double displayRefreshHz = 0;
    bool displayVsync = false;
    std::function<void()> presentWait;
};

// Start-up, the frame loop and shut-down. Returns the exit code.
int RunProgram(ProgramOptions options);

// Frames run since start-up (the scene was called this many times).
extern uint64_t framesRun;
// Ends the frame loop after the current pass (the window was destroyed).
void DestroyMainWindow();
