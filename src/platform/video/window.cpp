/*
 * Creates the game's SDL window, with an icon read from the data files, and passes SDL's answers
 * back through the Window class. After Show and after a change of full-screen state,
 * CoverScreenWithoutWindowManager runs, so that a full-screen window covers the screen even when
 * no window manager answers. Queries such as RefreshRate and UsableDesktopArea report failure as 0
 * or false instead of as an error.
 */
#include "platform/video/window.h"

#include <SDL.h>

#include "platform/video/image_file.h"

namespace platform {

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, bool windowed, bool hidden,
                                       bool keepAbove) {
    // Every window is resizable and high-DPI aware; `hidden` only chooses between created hidden
    // and shown.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (keepAbove) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // SDL picks the horizontal position, while the top edge is put at y 0.
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, 0, width, height, flags);
    if (!w) return nullptr;
    // Keys go to the game directly, never to an input method.
    SDL_StopTextInput();
    // The icon is one of the data files; without it the desktop's default icon is shown.
    ImagePixels icon;
    if (LoadImageFile(DataFilePath("kvicon.png"), icon)) {
        // The surface uses icon.argb's pixels in place, 4 bytes per ARGB pixel, so it is freed
        // inside this block while `icon` still holds them.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.width, icon.height, 32,
                                                                  icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            SDL_SetWindowIcon(w, surface);
            SDL_FreeSurface(surface);
        }
    }
    return std::unique_ptr<Window>(new Window(w));
}

Window::~Window() { SDL_DestroyWindow(window_); }

void Window::Show() {
    SDL_ShowWindow(window_);
    CoverScreenWithoutWindowManager();
}
void Window::Hide() { SDL_HideWindow(window_); }
void Window::Raise() {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}
void Window::Restore() { SDL_RestoreWindow(window_); }
void Window::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    CoverScreenWithoutWindowManager();
}
void Window::SetClientSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }
void Window::ClientSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
double Window::RefreshRate() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    // Both a negative display index and an unreadable display mode give 0, the same value as an
    // unknown rate.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}
bool Window::visible() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
uint32_t Window::id() const { return SDL_GetWindowID(window_); }

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool UsableDesktopArea(int& width, int& height) {
    SDL_Rect r;
    // Only the first display is asked. A zero or negative size counts as failure, and on false
    // `width` and `height` are left unchanged.
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    width = r.w;
    height = r.h;
    return true;
}

}  // namespace platform
