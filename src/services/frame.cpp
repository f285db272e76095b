/*
 * Defines the shared frame-loop state: drawing starts enabled, and every other value starts at
 * zero or null.
 */
#include "services/frame.h"

SceneProc currentScene = nullptr;
uint32_t appActive = 0;
uint32_t lastFrameTime = 0;
uint32_t frameTime = 0;
uint8_t hadSpareTime = 0;
uint8_t drawFrame = 1;
uint8_t drawingOff = 0;
uint8_t screenshotOn = 0;
uint32_t screenshotCounter = 0;
platform::Window* mainWindow = nullptr;
