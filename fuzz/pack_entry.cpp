// ReadPackEntry and ReadPackDirectory on arbitrary pack files. Besides not crashing, every entry
// that the directory lists must read back exactly as stored whenever its bytes lie inside the
// file, and must be refused otherwise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "graphics/data_pack.h"

namespace {

std::string packPath;

void RemovePack() { std::remove(packPath.c_str()); }

bool WritePackFile(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(packPath.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvpack_fuzz_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) std::abort();
    close(fd);
    packPath = name.data();
    std::atexit(RemovePack);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WritePackFile(data, size)) std::abort();

    std::unique_ptr<uint8_t[]> entry;
    uint32_t entrySize = 0;
    ReadPackEntry(packPath.c_str(), "PIC_LOADING_BACK", entry, entrySize);
    ReadPackEntry(packPath.c_str(), "", entry, entrySize);

    std::vector<PackDirectoryEntry> directory;
    if (!ReadPackDirectory(packPath.c_str(), directory)) return 0;
    std::set<std::string> looked;
    for (const PackDirectoryEntry& listed : directory) {
        // Names compare up to their first zero byte; the first entry of each such name wins.
        const std::string name = listed.name.c_str();
        if (!looked.insert(name).second || looked.size() > 16) continue;
        const bool inside = listed.size > 0 && static_cast<uint64_t>(listed.offset) + listed.size <= size;
        const int found = ReadPackEntry(packPath.c_str(), name.c_str(), entry, entrySize);
        if (found != (inside ? 1 : 0)) std::abort();
        if (!found) continue;
        if (entrySize != listed.size) std::abort();
        for (uint32_t i = 0; i < entrySize; ++i)
            if (entry[i] != (data[listed.offset + i] ^ kPackKey)) std::abort();
    }
    return 0;
}
