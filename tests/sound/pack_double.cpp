// Until the data pack reader is part of every build, the sound tests bring a reader of the same
// format; a real one, when linked, takes precedence over this weak definition.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/data_pack.h"

__attribute__((weak)) int ReadPackEntry(const char* path, const char* name, std::unique_ptr<uint8_t[]>& data,
                                        uint32_t& size) {
    data.reset();
    size = 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    if (bytes.size() < 15 || std::memcmp(bytes.data(), kPackSignature, 11) != 0) return 0;
    uint32_t count;
    std::memcpy(&count, &bytes[11], 4);
    size_t pos = 15;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos + 1 > bytes.size()) return 0;
        size_t length = bytes[pos++];
        if (pos + length + 8 > bytes.size()) return 0;
        std::string entry(reinterpret_cast<const char*>(&bytes[pos]), length);
        pos += length;
        uint32_t entrySize, offset;
        std::memcpy(&entrySize, &bytes[pos], 4);
        std::memcpy(&offset, &bytes[pos + 4], 4);
        pos += 8;
        if (entry != name) continue;
        if (uint64_t{offset} + entrySize > bytes.size() || entrySize == 0) return 0;
        data.reset(new uint8_t[entrySize]);
        for (uint32_t k = 0; k < entrySize; ++k) data[k] = bytes[offset + k] ^ kPackKey;
        size = entrySize;
        return 1;
    }
    return 0;
}
