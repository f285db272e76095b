#pragma once
#include <cstdint>

#include "services/translation.h"

namespace platform {
class Window;
}

// A scene: param != 0 enters it, 0 runs one frame.
using SceneProc = void (*)(platform::Window& window, intptr_t param);

extern SceneProc currentScene;
extern uint32_t appActive;
extern uint32_t lastFrameTime;
extern uint32_t frameTime;
extern uint8_t hadSpareTime;   // the loop waited before this frame: optional drawing allowed
extern uint8_t drawFrame;      // with the half-rate option, only frames with 1 are drawn
extern uint8_t drawingOff;     // no frame is drawn at all (a replay checked as fast as it runs)
extern uint8_t screenshotOn;
extern uint32_t screenshotCounter;
extern platform::Window* mainWindow;

// TRANSLATORS: the title of the game's window and of its message boxes.
inline constexpr const char* kWindowTitle = N_("KESTOVAR 体験版");

void ProgramExitScene(platform::Window& window, intptr_t param);
