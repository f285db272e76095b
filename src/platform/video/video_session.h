#pragma once
#include <string>

namespace platform {

// The X window class of the game's windows (the desktop entry's StartupWMClass).
inline constexpr const char* kWindowClass = "kestovar";

// SDL for the length of a run: events and timers from the start, video once the game window is
// due. Headless runs use the dummy video and audio drivers.
class VideoSession {
public:
    explicit VideoSession(bool headless);
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// Starts the video subsystem if it is not running yet; false when it cannot start.
bool StartVideo();
// The video driver in use ("x11", "wayland", "dummy"...), empty before video starts.
std::string VideoDriverName();
struct LibraryVersion {
    unsigned major = 0, minor = 0, patch = 0;
};
LibraryVersion SdlLibraryVersion();
// The name of a display, "display N" when it has none.
std::string DisplayName(int index);

}  // namespace platform
