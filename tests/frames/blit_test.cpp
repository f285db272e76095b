// The frame's own blitter must blend exactly as SDL's software renderer does: pictures it draws
// and pictures SDL draws (text, turned sprites) sit side by side on one screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/video/blit.h"

namespace {

constexpr int kWidth = 37, kHeight = 256;  // an odd width: whole groups of pixels and a tail

// Every alpha down the rows, colours and a destination that vary across them.
std::vector<uint32_t> Source() {
    std::vector<uint32_t> p(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p[y * kWidth + x] = uint32_t(y) << 24 | uint32_t(x * 7) << 16 | uint32_t(255 - y) << 8 | uint32_t(x * y & 255);
    return p;
}

std::vector<uint32_t> Destination() {
    std::vector<uint32_t> p(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p[y * kWidth + x] = uint32_t(x % 3 == 0 ? 255 : (x * 37 + y) & 255) << 24 | uint32_t(x * 13 + y) % 256 << 16 |
                                uint32_t(y * 3) % 256 << 8 | uint32_t(255 - x);
    return p;
}

// What SDL's software renderer draws: `source` copied over `destination`, tinted by `argb`.
std::vector<uint32_t> DrawnBySdl(const std::vector<uint32_t>& source, std::vector<uint32_t> destination, uint32_t argb) {
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormatFrom(destination.data(), kWidth, kHeight, 32, kWidth * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    SDL_UpdateTexture(texture, nullptr, source.data(), kWidth * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
    SDL_SetTextureAlphaMod(texture, argb >> 24);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderFlush(renderer);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
    return destination;
}

TEST(Blit, BlendsEveryAlphaAndTintAsSdlDoes) {
    const std::vector<uint32_t> source = Source();
    // Eight pixels at a time where the processor can, and four.
    for (bool wide : {true, false}) {
        if (platform::UseWideBlits(wide) != wide) continue;
        for (uint32_t argb : {0xFFFFFFFFu, 0x80FFFFFFu, 0x01FFFFFFu, 0xFEFFFFFFu, 0xFFFF8040u, 0xC0204080u,
                              0xFF000000u, 0x00FFFFFFu}) {
            const std::vector<uint32_t> want = DrawnBySdl(source, Destination(), argb);
            std::vector<uint32_t> got = Destination();
            platform::BlendPixels(source.data(), kWidth, got.data(), kWidth, kWidth, kHeight, argb);
            int differ = 0, first = -1;
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i] != want[i] && differ++ == 0) first = static_cast<int>(i);
            EXPECT_EQ(differ, 0) << (wide ? "wide, " : "") << std::hex << "tint " << argb << ": first at " << std::dec
                                 << first % kWidth << ", " << first / kWidth << std::hex << " source "
                                 << (first < 0 ? 0 : source[first]) << " got " << (first < 0 ? 0 : got[first])
                                 << " SDL " << (first < 0 ? 0 : want[first]);
        }
    }
    platform::UseWideBlits(true);
}

TEST(Blit, TouchesOnlyItsRectangle) {
    // A part of a picture onto a part of a larger one: the pitches step rows, nothing else moves.
    const std::vector<uint32_t> source = Source();
    std::vector<uint32_t> to(64 * 8, 0xFF123456u);
    platform::BlendPixels(source.data() + kWidth * 200 + 3, kWidth, to.data() + 64 * 2 + 5, 64, 30, 4, 0xFFFFFFFFu);
    platform::CopyPixels(source.data() + kWidth * 255, kWidth, to.data() + 64 * 7 + 40, 64, 10, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool blended = y >= 2 && y < 6 && x >= 5 && x < 35, copied = y == 7 && x >= 40 && x < 50;
            if (!blended && !copied) {
                EXPECT_EQ(to[y * 64 + x], 0xFF123456u) << x << ", " << y;
            } else if (copied) {
                EXPECT_EQ(to[y * 64 + x], source[kWidth * 255 + x - 40]) << x;
            }
        }
}

}  // namespace
