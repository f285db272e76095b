#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/video/renderer.h"

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

struct Chunk {
    const char* type;
    std::vector<uint8_t> data;
};

// A PNG written by hand, so that each kind the game may meet can be made: `rows` are the filtered
// rows, each led by its filter byte; `before` chunks come between IHDR and IDAT.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                             const std::vector<uint8_t>& rows, const std::vector<Chunk>& before = {}) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    PutBig32(ihdr, width);
    PutBig32(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    for (const Chunk& c : before) PutChunk(png, c.type, c.data);
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> idat(size);
    compress2(idat.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9);
    idat.resize(size);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", {});
    return png;
}

// What SDL_image and SDL's conversion make of the file: the reference every picture is held to.
bool ReferenceDecode(const std::vector<uint8_t>& file, std::vector<uint32_t>& argb) {
    argb.clear();
    SDL_RWops* source = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* decoded = source ? IMG_LoadPNG_RW(source) : nullptr;
    if (source) SDL_RWclose(source);
    if (!decoded) return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!converted) return false;
    for (int y = 0; y < converted->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                            static_cast<size_t>(y) * converted->pitch);
        argb.insert(argb.end(), row, row + converted->w);
    }
    SDL_FreeSurface(converted);
    return true;
}

}  // namespace

// Our own pictures' kind of PNG takes a shorter way than the rest; both must read the same pixels,
// and refuse the same damaged files.
TEST(DecodeImage, EveryKindOfPngReadsAsSdlImageReadsIt) {
    // Three pixels a row, two rows; every filter type appears, on bytes that make them differ.
    const std::vector<uint8_t> rgb = {0, 10, 20, 30, 200, 100, 0, 255, 255, 255,  //
                                      4, 1, 2, 3, 50, 60, 70, 250, 5, 128};
    const std::vector<uint8_t> rgba = {1, 10, 20, 30, 0, 200, 100, 0, 128, 255, 255, 255, 255,  //
                                       3, 1, 2, 3, 4, 50, 60, 70, 80, 250, 5, 128, 7};
    std::vector<uint8_t> badCrc = MakePng(3, 2, 8, 2, rgb);
    badCrc[badCrc.size() - 16] ^= 0x40;  // the image data's checksum
    std::vector<uint8_t> cut = rgb;
    cut.resize(12);  // a row and a bit: the image data ends early
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool decodes;
    } cases[] = {
        {"8-bit RGB", MakePng(3, 2, 8, 2, rgb), true},
        {"8-bit RGBA", MakePng(3, 2, 8, 6, rgba), true},
        {"RGB with a gamma the decoders ignore", MakePng(3, 2, 8, 2, rgb, {{"gAMA", {0, 0, 0xB1, 0x8F}}}), true},
        {"RGB with a transparent colour", MakePng(3, 2, 8, 2, rgb, {{"tRNS", {0, 200, 0, 100, 0, 0}}}), true},
        {"16-bit RGB", MakePng(1, 1, 16, 2, {0, 1, 2, 3, 4, 5, 6}), true},
        {"grey", MakePng(2, 1, 8, 0, {0, 7, 250}), true},
        {"damaged image data", badCrc, false},
        {"image data ending early", MakePng(3, 2, 8, 2, cut), false},
    };
    // A PNG that stops before IEND is refused before any decoder sees it: SDL_image's never ended.
    std::vector<uint8_t> unended = MakePng(3, 2, 8, 6, rgba, {{"tRNS", {1, 2}}});
    unended.resize(unended.size() - 12);
    platform::ImagePixels refused;
    EXPECT_FALSE(platform::DecodeImage(unended.data(), unended.size(), nullptr, refused));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> expected;
        ASSERT_EQ(ReferenceDecode(c.file, expected), c.decodes);
        platform::ImagePixels out;
        EXPECT_EQ(platform::DecodeImage(c.file.data(), c.file.size(), nullptr, out), c.decodes);
        EXPECT_EQ(out.argb, expected);
    }
}

// JPEG goes to SDL_image, which the game opens only when such a picture comes.
TEST(DecodeImage, JpegIsReadBySdlImageOpenedWhenNeeded) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<uint32_t*>(picture->pixels)[y * picture->pitch / 4 + x] =
                0xFF000000u | (x * 16) << 16 | (y * 32) << 8 | 0x40;
    std::vector<uint8_t> file(4096);
    SDL_RWops* sink = SDL_RWFromMem(file.data(), static_cast<int>(file.size()));
    ASSERT_EQ(IMG_SaveJPG_RW(picture, sink, 0, 90), 0);
    file.resize(static_cast<size_t>(SDL_RWtell(sink)));
    SDL_RWclose(sink);
    SDL_FreeSurface(picture);

    SDL_RWops* source = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* decoded = IMG_LoadJPG_RW(source);
    SDL_RWclose(source);
    ASSERT_NE(decoded, nullptr);
    SDL_Surface* reference = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    ASSERT_NE(reference, nullptr);
    platform::ImagePixels out;
    ASSERT_TRUE(platform::DecodeImage(file.data(), file.size(), nullptr, out));
    ASSERT_EQ(out.width, 16);
    ASSERT_EQ(out.height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(out.argb[y * 16 + x], static_cast<const uint32_t*>(reference->pixels)[y * reference->pitch / 4 + x]);
    SDL_FreeSurface(reference);
}
