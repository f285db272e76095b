/*
 * Converts between the program's packed ARGB pixel buffers and image files through SDL and
 * SDL_image. Saving wraps the buffer in a surface and writes PNG or BMP by the name's extension.
 * Loading decodes any format SDL_image reads, converts it to ARGB8888 and copies it out row by
 * row.
 */
#include "platform/image_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace platform {

namespace {

// Only the string is lowered, so suffixes must be given in lower case: "shot.PNG" matches ".png".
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
    // The surface points at the caller's buffer rather than a copy; its rows are packed, so the
    // pitch is width * 4.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.argb.data()), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    bool ok;
    if (EndsWith(path, ".png")) {
        ok = IMG_SavePNG(surface, path.c_str()) == 0;
    } else {
        // BMP is written from a 24-bit RGB copy, so the alpha channel is dropped.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        ok = rgb && SDL_SaveBMP(rgb, path.c_str()) == 0;
        if (rgb) SDL_FreeSurface(rgb);
    }
    SDL_FreeSurface(surface);
    return ok;
}

bool LoadImageFile(const std::string& path, ImagePixels& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    // `out` is only touched once loading and conversion have both succeeded; a false return leaves
    // it as it was.
    out.width = argb->w;
    out.height = argb->h;
    out.argb.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    // Copied a row at a time because the converted surface's pitch may be wider than width * 4.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&out.argb[static_cast<size_t>(y) * static_cast<size_t>(argb->w)],
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(argb->pitch),
                    static_cast<size_t>(argb->w) * 4);
    SDL_FreeSurface(argb);
    return true;
}

}  // namespace platform
