#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

// The game's one window. 640 x 480 logical pixels; full screen is the desktop mode with the
// picture scaled by a whole factor and centred (the renderer does the scaling).
class Window {
public:
    static std::unique_ptr<Window> Create(const std::string& title, int width, int height, bool windowed,
                                          bool hidden);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Show();
    void Hide();
    // Raises the window above the others once and asks for input focus.
    void Raise();
    void Restore();
    void SetFullscreen(bool fullscreen);
    void SetClientSize(int width, int height);
    bool visible() const;
    uint32_t id() const;
    SDL_Window* sdl() const { return window_; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
};

void ShowCursor(bool show);

}  // namespace platform
