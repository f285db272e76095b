#pragma once
#include <string>

#include "platform/video/renderer.h"

namespace platform {

// Writes an image as PNG or BMP, chosen by the file name's extension (BMP unless ".png").
bool SaveImageFile(const ImagePixels& image, const std::string& path);
// Reads a PNG, JPEG, BMP or TGA file of at most 4096 pixels a side into ARGB pixels (the window icon,
// the launcher's picture, tests and tools); false for anything else.
bool LoadImageFile(const std::string& path, ImagePixels& out);

// Where the game's own data files are read from when they are not in the working folder (an
// installed game): start-up names the folder; "" leaves names relative to the working folder.
void SetDataFolder(const std::string& folder);
// A data file's name as it is to be opened: its full path in the data folder, or the name itself.
std::string DataFilePath(const std::string& name);

}  // namespace platform
