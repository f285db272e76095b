// The floor of the game's start-up: a minimal SDL program that opens a window, loads the game's three
// font sizes and presents one frame, then ends. bench/table.py times it as a whole process beside
// the headless game run for one frame. Prints the milliseconds from main to the present.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// The same face the game asks fontconfig for.
std::string GothicFontFile() {
    std::string file;
    if (!FcInit()) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("ＭＳ ゴシック:lang=ja"));
    if (!pattern) return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
            file = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// Returns the seconds to the first present, or a negative number when something failed.
double StartOnce() {
    const auto start = std::chrono::steady_clock::now();
    double seconds = -1;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return seconds;
    SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_UNDEFINED, 0, 640, 480, SDL_WINDOW_HIDDEN);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    TTF_Font* fonts[3] = {};
    if (renderer && TTF_Init() == 0) {
        const std::string file = GothicFontFile();
        const int heights[3] = {12, 16, 20};
        bool ok = !file.empty();
        for (int i = 0; i < 3 && ok; ++i) ok = (fonts[i] = TTF_OpenFont(file.c_str(), heights[i])) != nullptr;
        if (ok) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        for (TTF_Font* font : fonts)
            if (font) TTF_CloseFont(font);
        TTF_Quit();
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return seconds;
}

}  // namespace

int main() {
    const double seconds = StartOnce();
    if (seconds < 0) {
        std::fprintf(stderr, "SDL, the window or the fonts failed\n");
        return 1;
    }
    std::printf("%.3f\n", seconds * 1000);
    return 0;
}
