#pragma once
// The SDL render driver the program under measurement really made; the table checks it, since the
// environment can name another driver than the program asks for.
#include <SDL.h>

#include <string>

#include "graphics/display.h"

inline std::string RendererName() {
    SDL_RendererInfo info;
    if (!pDevice || SDL_GetRendererInfo(pDevice->sdl(), &info) != 0) return "none";
    return info.name;
}
