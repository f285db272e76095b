#pragma once
// A picture pack for runs in a build without the real one: every picture of the table as a plain
// rectangle of its own colour, at the sizes the opening logo and the loading screen rely on.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/pack_writer.h"
#include "graphics/pictures.h"

namespace test_support {

// A 24-bit bottom-up Windows bitmap of one colour.
inline std::vector<uint8_t> SolidBmp(int width, int height, uint32_t rgb) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height);
    std::vector<uint8_t> bmp(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bmp[54 + static_cast<size_t>(y) * rowBytes + x * 3];
            p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
        }
    return bmp;
}

inline bool WriteStandInPicturePack(const std::string& path) {
    std::vector<PackEntry> entries;
    for (int id = 0; id < NUMSURFACES; ++id) {
        int width = 16, height = 16;
        if (id == PIC_LOADING_BACK) width = 640, height = 480;
        if (id == PIC_LOADING_TALBRENLOGO_COLOR) width = 210, height = 62;
        if (id >= PIC_CHANGEVIEW_BLACK && id <= PIC_CHANGEVIEW_WHITE) width = 32, height = 32;
        const uint32_t rgb = (static_cast<uint32_t>(id) * 0x9E3779B1u >> 8) & 0xFFFFFF;
        entries.push_back({surfaces[id], SolidBmp(width, height, rgb == 0x00FF00 ? 0x00FE00 : rgb)});
    }
    return WritePack(path, entries, nullptr);
}

}  // namespace test_support
