#pragma once
// A stand-in picture pack whose pictures have the sizes of the drawn content, so that a battle in
// a build without the picture pack plays as it does with it (the hit tests use picture sizes).
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/pack_writer.h"
#include "graphics/pictures.h"
#include "stand_in_picture_pack.h"

namespace test_support {

// "NAME WIDTH HEIGHT" lines; '#' starts a comment.
inline std::map<std::string, std::pair<int, int>> ReadPictureSizes(const std::string& path) {
    std::map<std::string, std::pair<int, int>> sizes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        int width = 0, height = 0;
        if (fields >> name >> width >> height && width > 0 && height > 0) sizes[name] = {width, height};
    }
    return sizes;
}

inline bool WriteSizedPicturePack(const std::string& path, const std::string& sizesFile) {
    const auto sizes = ReadPictureSizes(sizesFile);
    if (sizes.empty()) return false;
    std::vector<PackEntry> entries;
    for (int id = 0; id < NUMSURFACES; ++id) {
        auto it = sizes.find(surfaces[id]);
        const int width = it == sizes.end() ? 16 : it->second.first;
        const int height = it == sizes.end() ? 16 : it->second.second;
        const uint32_t rgb = (static_cast<uint32_t>(id) * 0x9E3779B1u >> 8) & 0xFFFFFF;
        entries.push_back({surfaces[id], SolidBmp(width, height, rgb == 0x00FF00 ? 0x00FE00 : rgb)});
    }
    return WritePack(path, entries, nullptr);
}

}  // namespace test_support
