#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes data packs in the format ReadPackEntry reads: signature, count, the directory in the
// given order, then every entry's bytes scrambled with the pack key, in the same order. The same
// entries always give the same bytes.
struct PackEntry {
    std::string name;  // 1-255 bytes
    std::vector<uint8_t> data;
};

// The whole pack in memory. False (with a reason) for a name of the wrong length or a pack that
// would not fit the format's 32-bit offsets.
bool BuildPack(const std::vector<PackEntry>& entries, std::vector<uint8_t>& pack, std::string* error);

// Builds the pack and writes it beside `path` first, then renames it over `path`, so an existing
// pack is never left half-written.
bool WritePack(const std::string& path, const std::vector<PackEntry>& entries, std::string* error);
