#pragma once

namespace platform {

// How the 640 x 480 picture fills the window or screen.
enum class ScalingMode {
    WholeFactor,  // the largest whole factor that fits, crisp (an output smaller than the picture: fitted)
    Fill,         // as large as fits, keeping 4:3, smoothly filtered
};

// Where the picture goes in an output of the given size (drawable pixels), centred on black.
struct Placement {
    double scale = 1.0;
    int x = 0, y = 0, width = 0, height = 0;
    // Whether the copy needs smooth filtering (a scale that is not a whole number).
    bool smooth() const;
};

Placement PlacePicture(int outputWidth, int outputHeight, ScalingMode mode);

struct Size {
    int width = 0, height = 0;
};
// The window's size in windowed mode: the size the player left it at (0 x 0: none yet) clamped
// to the usable desktop area, else the largest whole multiple of 640 x 480 that fits it (1x at
// least). An unknown area (0 x 0) leaves the size unclamped.
Size WindowedSize(Size stored, Size usableArea);

}  // namespace platform
