#pragma once
#include <string>

#include "platform/video/renderer.h"

namespace platform {

// Writes an image as PNG or BMP, chosen by the file name's extension (BMP unless ".png").
bool SaveImageFile(const ImagePixels& image, const std::string& path);
// Reads a PNG, JPEG or BMP file of at most 4096 pixels a side into ARGB pixels (the window icon,
// the launcher's picture, tests and tools); false for anything else.
bool LoadImageFile(const std::string& path, ImagePixels& out);

}  // namespace platform
