#pragma once
#include <string>

#include "platform/renderer.h"

namespace platform {

// Writes an image as PNG or BMP, chosen by the file name's extension (BMP unless ".png").
bool SaveImageFile(const ImagePixels& image, const std::string& path);
// Reads any image file SDL2_image knows into ARGB pixels (tests and tools).
bool LoadImageFile(const std::string& path, ImagePixels& out);

}  // namespace platform
