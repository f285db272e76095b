#include "platform/video/video_session.h"

#include <SDL.h>
#include <stdlib.h>

namespace platform {

VideoSession::VideoSession(bool headless) {
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Every window of ours has the class the desktop entry's StartupWMClass names, whatever the
    // program file is called (a copy, a link, a test's runner).
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    ok_ = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
}

VideoSession::~VideoSession() { SDL_Quit(); }

bool StartVideo() { return SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

std::string VideoDriverName() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

LibraryVersion SdlLibraryVersion() {
    SDL_version v;
    SDL_GetVersion(&v);
    return {v.major, v.minor, v.patch};
}

std::string DisplayName(int index) {
    const char* name = SDL_GetDisplayName(index);
    return name ? name : "display " + std::to_string(index);
}

}  // namespace platform
