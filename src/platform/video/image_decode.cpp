#include <SDL.h>
#include <dlfcn.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/video/renderer.h"

namespace platform {

namespace {

// No picture of the game comes near this; a header that claims more is damaged, and refusing it
// before decoding keeps a bad pack from making the decoder allocate gigabytes.
constexpr int64_t kMaxImageSide = 4096;

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
int32_t LittleEndian32(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
uint16_t LittleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

enum class ImageFormat { Png, Jpeg, Bmp, Tga };

// The format of an image file and the size its header declares, read before any decoder runs.
struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    int64_t width = 0;
    int64_t height = 0;
    bool plainPng = false;  // 8-bit RGB or RGBA, not interlaced, no transparent colour
};

bool ReadPngHeader(const uint8_t* p, size_t n, ImageHeader& header) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The first chunk of every PNG is IHDR: width and height follow its type.
    if (n < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    // Every chunk must lie within the data: the decoder trusts a chunk's length, and one claiming
    // gigabytes kept it inflating nothing for minutes.
    // And the data must reach IEND: SDL_image's reader takes a short read for more data, and on
    // a PNG that stops early libpng read the same chunk again forever (found by the fuzzer).
    bool transparentColour = false, ended = false;
    for (size_t at = 8; at < n && !ended;) {
        if (n - at < 12) return false;
        const uint64_t length = static_cast<uint32_t>(BigEndian32(p + at));
        if (length > n - at - 12) return false;
        ended = std::memcmp(p + at + 4, "IEND", 4) == 0;
        if (std::memcmp(p + at + 4, "tRNS", 4) == 0) transparentColour = true;
        at += 12 + length;
    }
    if (!ended) return false;
    // The walk above leaves a whole IHDR chunk in the data: depth, colour type and interlacing.
    const bool plain = BigEndian32(p + 8) == 13 && p[24] == 8 && (p[25] == 2 || p[25] == 6) && p[28] == 0;
    header = {ImageFormat::Png, BigEndian32(p + 16), BigEndian32(p + 20), plain && !transparentColour};
    return true;
}

bool ReadBmpHeader(const uint8_t* p, size_t n, ImageHeader& header) {
    if (n < 26 || p[0] != 'B' || p[1] != 'M') return false;
    const int32_t infoSize = LittleEndian32(p + 14);
    if (infoSize == 12) {
        header = {ImageFormat::Bmp, LittleEndian16(p + 18), LittleEndian16(p + 20)};
    } else {
        const int64_t height = LittleEndian32(p + 22);  // negative: rows stored top-down
        header = {ImageFormat::Bmp, LittleEndian32(p + 18), height < 0 ? -height : height};
    }
    return true;
}

// TGA has no signature: only a header whose every field is one the format defines counts, so that
// damaged data of another kind is not handed to the TGA decoder.
bool ReadTgaHeader(const uint8_t* p, size_t n, ImageHeader& header) {
    if (n < 18) return false;
    const uint8_t colourMapType = p[1], imageType = p[2], depth = p[16], descriptor = p[17];
    const bool mapped = imageType == 1 || imageType == 9;
    const bool known = mapped || imageType == 2 || imageType == 3 || imageType == 10 || imageType == 11;
    if (!known || colourMapType != (mapped ? 1 : 0) || (descriptor & 0xC0) != 0) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    header = {ImageFormat::Tga, LittleEndian16(p + 12), LittleEndian16(p + 14)};
    return true;
}

// Walks the markers the way the JPEG decoder does (bytes between markers are skipped) up to the
// first start-of-frame, which holds the size.
bool ReadJpegHeader(const uint8_t* p, size_t n, ImageHeader& header) {
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    size_t i = 2;
    while (i < n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < n && p[i] == 0xFF) ++i;
        if (i >= n) return false;
        const uint8_t marker = p[i++];
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data or end before any frame
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (i + 7 > n) return false;
            header = {ImageFormat::Jpeg, BigEndian16(p + i + 5), BigEndian16(p + i + 3)};
            return true;
        }
        if (i + 2 > n) return false;
        const uint16_t length = BigEndian16(p + i);
        if (length < 2) return false;
        i += length;
    }
    return false;
}

// libpng reports errors by a long jump; the jump lands in DecodePlainPngRows, which holds nothing
// that needs destroying.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

bool DecodePlainPngRows(png_structp png, png_infop info, uint32_t* pixels, size_t pitch, uint32_t width,
                        uint32_t height) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Each chunk's CRC already guards the compressed bytes; zlib's own sum over the inflated
    // ones costs a quarter of the inflating (browsers skip it the same way).
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height) return false;
    // Bytes B, G, R, A: ARGB words in the machine's order.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) return false;
    for (uint32_t y = 0; y < height; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(pixels + y * pitch), nullptr);
    return true;
}

// Our own pictures' kind of PNG, decoded row by row straight into the picture: the general path
// below makes a surface, converts it and copies it again, which costs a full-screen picture
// twice its decoding time at start-up. Reads the same pixels as the general path.
bool DecodePlainPng(const uint8_t* data, size_t size, const ImageHeader& header, uint32_t* pixels, int pitch) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    PngSource source{data, size, 0};
    bool decoded = false;
    if (info != nullptr) {
        png_set_read_fn(png, &source, ReadPngBytes);
        decoded = DecodePlainPngRows(png, info, pixels, static_cast<size_t>(pitch), static_cast<uint32_t>(header.width),
                                     static_cast<uint32_t>(header.height));
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return decoded;
}

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// SDL_image reads JPEG, TGA and the kinds of PNG our pictures never are. It is opened when first
// needed: linked, it and the libraries it brings (TIFF, WebP, JPEG ...) cost every start-up
// a twentieth of its time.
struct ImageLibrary {
    SDL_Surface* (*loadPng)(SDL_RWops*) = nullptr;
    SDL_Surface* (*loadJpeg)(SDL_RWops*) = nullptr;
    SDL_Surface* (*loadTga)(SDL_RWops*) = nullptr;
};

const ImageLibrary& TheImageLibrary() {
    static const ImageLibrary library = [] {
        ImageLibrary found;
        // Kept open for the rest of the run, as a linked library would be.
        void* handle = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            found.loadPng = reinterpret_cast<SDL_Surface* (*)(SDL_RWops*)>(dlsym(handle, "IMG_LoadPNG_RW"));
            found.loadJpeg = reinterpret_cast<SDL_Surface* (*)(SDL_RWops*)>(dlsym(handle, "IMG_LoadJPG_RW"));
            found.loadTga = reinterpret_cast<SDL_Surface* (*)(SDL_RWops*)>(dlsym(handle, "IMG_LoadTGA_RW"));
        }
        if (!found.loadPng || !found.loadJpeg || !found.loadTga)
            std::fprintf(stderr, "kestovar: SDL_image (libSDL2_image-2.0.so.0) is missing: JPEG and TGA pictures "
                                 "and some PNG pictures cannot be read\n");
        return found;
    }();
    return library;
}

SDL_Surface* LoadSurface(ImageFormat format, SDL_RWops* source) {
    switch (format) {
    case ImageFormat::Bmp: return SDL_LoadBMP_RW(source, 0);  // what SDL_image's BMP reader calls
    case ImageFormat::Png: return TheImageLibrary().loadPng ? TheImageLibrary().loadPng(source) : nullptr;
    case ImageFormat::Jpeg: return TheImageLibrary().loadJpeg ? TheImageLibrary().loadJpeg(source) : nullptr;
    case ImageFormat::Tga: return TheImageLibrary().loadTga ? TheImageLibrary().loadTga(source) : nullptr;
    }
    return nullptr;
}

// Any other picture: the format's decoder, then a conversion to ARGB.
bool DecodeThroughSurface(const void* data, size_t size, const ImageHeader& header, uint32_t* pixels, int pitch) {
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (source == nullptr) return false;
    SurfacePtr decoded(LoadSurface(header.format, source));
    SDL_RWclose(source);
    if (!decoded || decoded->w != header.width || decoded->h != header.height) return false;
    SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return false;
    decoded.reset();

    if (SDL_LockSurface(argb.get()) != 0) return false;
    for (int y = 0; y < argb->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
        std::memcpy(pixels + static_cast<size_t>(y) * pitch, row, static_cast<size_t>(argb->w) * 4);
    }
    SDL_UnlockSurface(argb.get());
    return true;
}

// The file's format and declared size, within what any picture of the game can be.
bool ReadHeader(const void* data, size_t size, ImageHeader& header) {
    if (data == nullptr || size == 0 || size > INT32_MAX) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The formats of our packs. Each goes straight to its own decoder: SDL_image's guessing would
    // hand data that fails one format's test to any other format that claims it.
    if (!ReadPngHeader(bytes, size, header) && !ReadJpegHeader(bytes, size, header) &&
        !ReadBmpHeader(bytes, size, header) && !ReadTgaHeader(bytes, size, header))
        return false;
    return header.width >= 1 && header.height >= 1 && header.width <= kMaxImageSide && header.height <= kMaxImageSide;
}

}  // namespace

bool ReadImageSize(const void* data, size_t size, int& width, int& height) {
    ImageHeader header;
    if (!ReadHeader(data, size, header)) return false;
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    return true;
}

bool DecodeImageInto(const void* data, size_t size, const uint32_t* colorKey, uint32_t* pixels, int pitch) {
    ImageHeader header;
    if (pixels == nullptr || !ReadHeader(data, size, header) || pitch < header.width) return false;
    const bool decoded = header.plainPng
                             ? DecodePlainPng(static_cast<const uint8_t*>(data), size, header, pixels, pitch)
                             : DecodeThroughSurface(data, size, header, pixels, pitch);
    if (!decoded) return false;
    if (colorKey != nullptr)
        for (int64_t y = 0; y < header.height; ++y)
            for (uint32_t* pixel = pixels + y * pitch; pixel != pixels + y * pitch + header.width; ++pixel)
                if (*pixel == *colorKey) *pixel = 0;
    return true;
}

bool DecodeImage(const void* data, size_t size, const uint32_t* colorKey, ImagePixels& out) {
    out = ImagePixels{};
    int width = 0, height = 0;
    if (!ReadImageSize(data, size, width, height)) return false;
    out.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!DecodeImageInto(data, size, colorKey, out.argb.data(), width)) {
        out = ImagePixels{};
        return false;
    }
    out.width = width;
    out.height = height;
    return true;
}

}  // namespace platform
