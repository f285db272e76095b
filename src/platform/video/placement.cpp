#include "platform/video/placement.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
}  // namespace

bool Placement::smooth() const { return scale != std::floor(scale); }

Placement PlacePicture(int outputWidth, int outputHeight, ScalingMode mode) {
    Placement p;
    // A window not made yet or minimised reports nothing: draw at the picture's own size.
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = kPictureWidth;
        outputHeight = kPictureHeight;
    }
    double fit = std::min(static_cast<double>(outputWidth) / kPictureWidth,
                          static_cast<double>(outputHeight) / kPictureHeight);
    int whole = std::min(outputWidth / kPictureWidth, outputHeight / kPictureHeight);
    // A whole factor keeps every pixel square and sharp; below 1x the picture must shrink to stay whole.
    p.scale = (mode == ScalingMode::WholeFactor && whole >= 1) ? whole : fit;
    p.width = std::min(outputWidth, static_cast<int>(std::lround(kPictureWidth * p.scale)));
    p.height = std::min(outputHeight, static_cast<int>(std::lround(kPictureHeight * p.scale)));
    p.x = (outputWidth - p.width) / 2;
    p.y = (outputHeight - p.height) / 2;
    return p;
}

Size WindowedSize(Size stored, Size area) {
    // Room for the title bar and borders the window manager adds around the inside.
    constexpr int kFrameAllowance = 48;
    constexpr int kSmallest = 160;
    bool known = area.width > 0 && area.height > 0;
    if (stored.width > 0 && stored.height > 0) {
        Size s = stored;
        if (known) {
            s.width = std::min(s.width, area.width);
            s.height = std::min(s.height, std::max(kSmallest, area.height - kFrameAllowance));
        }
        return {std::max(s.width, kSmallest), std::max(s.height, kSmallest)};
    }
    int factor = 1;
    if (known)
        factor = std::max(1, std::min(area.width / kPictureWidth, (area.height - kFrameAllowance) / kPictureHeight));
    return {kPictureWidth * factor, kPictureHeight * factor};
}

}  // namespace platform
