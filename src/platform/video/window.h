#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

// The game's one window, resizable and high-DPI aware; full screen is the desktop mode. The
// renderer scales the 640 x 480 picture into whatever size the window really has.
class Window {
public:
    // `keepAbove`: the window manager keeps it above all other windows (top-most boxes).
    static std::unique_ptr<Window> Create(const std::string& title, int width, int height, bool windowed,
                                          bool hidden, bool keepAbove = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Show();
    void Hide();
    // Raises the window above the others once and asks for input focus.
    void Raise();
    void Restore();
    void SetFullscreen(bool fullscreen);
    // With no window manager to obey the full-screen request, makes the window cover the screen.
    void CoverScreenWithoutWindowManager();
    void SetClientSize(int width, int height);
    // The size in screen units (not drawable pixels) of the window's inside.
    void ClientSize(int& width, int& height) const;
    bool fullscreen() const;
    // The refresh rate of the screen the window is on (0 when unknown).
    double RefreshRate() const;
    bool visible() const;
    uint32_t id() const;
    SDL_Window* sdl() const { return window_; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
};

void ShowCursor(bool show);

// The part of the first screen that windows may use (without panels and docks); false when the
// video system cannot tell.
bool UsableDesktopArea(int& width, int& height);

}  // namespace platform
