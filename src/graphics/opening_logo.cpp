/*
 * Runs the opening logo as a state machine that advances one frame per call. A call with param 1
 * makes this the current scene and resets it, and each later call with param 0 runs one frame.
 * logoStep picks the phase: clear, fade in, hold, fade out, then hand over to the title. logoAlpha
 * serves as the fade level and, during the hold, as a frame counter. Holding shot skips ahead.
 */
#include "graphics/opening_logo.h"

#include "services/debug_log.h"
#include "services/frame.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "input/input.h"
#include "scenes/title.h"

int32_t logoStep = 0;
int32_t logoAlpha = 0;

namespace {

// Alpha changes by 9 per frame, so a fade takes 29 frames: 28 steps reach 252, which is still
// under 255, and the 29th reaches 261.
constexpr int32_t kFadeStep = 9;
// The number of frames the fully opaque logo stays before the fade-out starts.
constexpr int32_t kHoldFrames = 180;
constexpr float kLogoX = 215.0f;
constexpr float kLogoY = 209.0f;

void Clear() {
    if (IsDrawingFrame() && pDevice) pDevice->Clear(0xFF000000u);
}

void DrawLogo(int32_t alpha) {
    uint32_t color = AlphaColor(static_cast<uint32_t>(alpha));
    DrawPicture(PIC_LOADING_BACK, 0.0f, 0.0f, color);
    DrawPicture(PIC_LOADING_TALBRENLOGO_COLOR, kLogoX, kLogoY, color);
}

bool ShotHeld() {
    InputQuery(INPUT_POLL);
    return InputQuery(INPUT_SHOT);
}

}  // namespace

void OpeningLogoScene(platform::Window& window, intptr_t param) {
    if (param == 1) {
        currentScene = OpeningLogoScene;
        DebugLog("[oplogo]");
        logoStep = 0;
        logoAlpha = 0;
        return;
    }
    if (param != 0) return;
    switch (logoStep) {
    case 0:
        Clear();
        logoStep = 1;
        logoAlpha = 0;
        break;
    case 1:
        Clear();
        DrawLogo(logoAlpha);
        // Shot pressed during the fade-in skips both the hold and the fade-out and goes straight
        // to the title.
        if (ShotHeld()) {
            logoStep = 4;
        } else {
            logoAlpha += kFadeStep;
            if (logoAlpha >= 255) {
                logoStep = 2;
                logoAlpha = 0;
            }
        }
        break;
    case 2:
        DrawLogo(255);
        // Here logoAlpha counts hold frames rather than alpha. The fade-out then restarts it at
        // 255.
        if (ShotHeld() || ++logoAlpha >= kHoldFrames) {
            logoStep = 3;
            logoAlpha = 255;
        }
        break;
    case 3:
        Clear();
        DrawLogo(logoAlpha);
        logoAlpha -= kFadeStep;
        if (logoAlpha < 0) {
            logoStep = 4;
            logoAlpha = 0;
        }
        break;
    default:
        Clear();
        // Starts the title scene, then zeroes both variables so the next entry to this scene
        // begins at the first phase.
        TitleScene(window, 1);
        logoStep = 0;
        logoAlpha = 0;
        break;
    }
}
