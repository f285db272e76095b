/*
 * Saves ARGB pictures as PNG through libpng's simplified writer or as 24-bit BMP through SDL, and
 * loads picture files by reading them whole and passing the bytes to DecodeImage, so files from
 * disk get the same header checks as pack data. It also keeps one data folder, set at start-up,
 * which DataFilePath puts in front of relative names.
 */
#include "platform/video/image_file.h"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// A file of zero bytes, of a negative size (SDL_RWsize's error) or of more than this 64 MiB is
// never read.
constexpr Sint64 kMaxImageFileBytes = 64 << 20;

// Only s is lowered, so suffix must be given in lower case: "shot.PNG" matches ".png".
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

}  // namespace

bool SaveImageFile(const ImagePixels& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    // A pixel vector shorter than width × height is refused, since the writers would read past its
    // end.
    if (image.argb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) return false;
    if (EndsWith(path, ".png")) {
        // ARGB words in the machine's order are the bytes B, G, R, A.
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(image.width);
        png.height = static_cast<png_uint_32>(image.height);
        png.format = PNG_FORMAT_BGRA;
        // The row stride is width * 4 bytes because the pixels are packed without padding.
        const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.argb.data(), image.width * 4, nullptr) != 0;
        png_image_free(&png);
        return ok;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.argb.data()), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    // RGB24 drops the alpha channel, so the BMP is written as a plain 24-bit file.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    const bool ok = rgb && SDL_SaveBMP(rgb, path.c_str()) == 0;
    if (rgb) SDL_FreeSurface(rgb);
    SDL_FreeSurface(surface);
    return ok;
}

bool LoadImageFile(const std::string& path, ImagePixels& out) {
    out = ImagePixels{};
    // Read whole, then decoded with the pack's checks: a file in the program's folder (the icon,
    // the launcher's picture) whose header claims a huge size is refused before the decoder
    // allocates for it.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    const Sint64 size = SDL_RWsize(file);
    std::vector<uint8_t> data;
    bool read = size > 0 && size <= kMaxImageFileBytes;
    if (read) {
        data.resize(static_cast<size_t>(size));
        read = SDL_RWread(file, data.data(), 1, data.size()) == data.size();
    }
    SDL_RWclose(file);
    return read && DecodeImage(data.data(), data.size(), nullptr, out);
}

namespace {
std::string dataFolder;
}

void SetDataFolder(const std::string& folder) { dataFolder = folder; }

std::string DataFilePath(const std::string& name) {
    // Absolute names and an unset folder are returned unchanged.
    if (dataFolder.empty() || name.empty() || name[0] == '/') return name;
    // With the folder "data" or "data/", the name "a.png" becomes "data/a.png" either way.
    return dataFolder.back() == '/' ? dataFolder + name : dataFolder + "/" + name;
}

}  // namespace platform
