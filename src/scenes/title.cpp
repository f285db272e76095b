#include "scenes/title.h"

#include "app/debug_log.h"
#include "app/frame.h"
#include "graphics/draw.h"

// Placeholder until the title menu exists: shows that the frame loop runs.
void TitleScene(platform::Window&, intptr_t param) {
    static uint32_t frames = 0;
    if (param != 0) {
        currentScene = TitleScene;
        DebugLog("[title]");
        frames = 0;
        return;
    }
    ++frames;
    DrawMenuText(kFontLarge, "KESTOVAR", 260, 200, 0xFFFFFFFFu);
    DrawMenuText(kFontSmall, "frame " + std::to_string(frames), 260, 240, 0xFFFFFFFFu);
}
