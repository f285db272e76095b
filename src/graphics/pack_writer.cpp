/*
 * Turns named byte blocks into one pack and writes it to disk. BuildPack first checks every entry
 * and sizes the whole pack in 64 bits. It then writes the signature, a little-endian entry count,
 * and a directory with each name's length byte, the name, a 4-byte size and a 4-byte absolute
 * offset. Last come all data bytes XORed with kPackKey. WritePack builds the pack in memory,
 * writes it to a .tmp file and renames that over the target, deleting the temporary file when a
 * step fails.
 */
#include "graphics/pack_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "graphics/data_pack.h"

namespace {

// Writes the lowest byte first; for example, 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool BuildPack(const std::vector<PackEntry>& entries, std::vector<uint8_t>& pack, std::string* error) {
    pack.clear();
    if (entries.empty()) return Fail(error, "a pack needs at least one entry");
    uint64_t directorySize = 0;
    for (const PackEntry& entry : entries) {
        if (entry.name.empty() || entry.name.size() > 255)
            return Fail(error, "entry name must be 1-255 bytes: \"" + entry.name + "\"");
        if (entry.name.find('\0') != std::string::npos)
            return Fail(error, "entry name holds a zero byte: \"" + entry.name + "\"");
        if (entry.data.empty()) return Fail(error, "entry " + entry.name + " is empty");
        // Each directory entry takes one length byte, the name, a 4-byte size and a 4-byte offset,
        // so a 5-byte name adds 14 bytes.
        directorySize += 1 + entry.name.size() + 8;
    }
    // The total is summed in 64 bits so the 4 GiB check cannot itself overflow.
    uint64_t total = sizeof kPackSignature + 4 + directorySize;
    for (const PackEntry& entry : entries) total += entry.data.size();
    if (total > UINT32_MAX) return Fail(error, "pack would exceed 4 GiB");

    pack.reserve(static_cast<size_t>(total));
    pack.insert(pack.end(), kPackSignature, kPackSignature + sizeof kPackSignature);
    PutU32(pack, static_cast<uint32_t>(entries.size()));
    // Offsets count from the start of the pack. The first entry's data begins right after the
    // directory, and each later offset adds the size of the entry before it.
    uint32_t offset = static_cast<uint32_t>(sizeof kPackSignature + 4 + directorySize);
    for (const PackEntry& entry : entries) {
        pack.push_back(static_cast<uint8_t>(entry.name.size()));
        pack.insert(pack.end(), entry.name.begin(), entry.name.end());
        PutU32(pack, static_cast<uint32_t>(entry.data.size()));
        PutU32(pack, offset);
        offset += static_cast<uint32_t>(entry.data.size());
    }
    for (const PackEntry& entry : entries)
        for (uint8_t byte : entry.data) pack.push_back(byte ^ kPackKey);
    return true;
}

bool WritePack(const std::string& path, const std::vector<PackEntry>& entries, std::string* error) {
    std::vector<uint8_t> pack;
    if (!BuildPack(entries, pack, error)) return false;

    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return Fail(error, "cannot create " + temporary + ": " + std::strerror(errno));
    bool written = std::fwrite(pack.data(), 1, pack.size(), file) == pack.size();
    // fclose runs even after a short write, and its failure also counts, because buffered bytes
    // may only be written out when the file closes.
    written = std::fclose(file) == 0 && written;
    std::error_code ec;
    if (!written) {
        std::filesystem::remove(temporary, ec);
        return Fail(error, "cannot write " + temporary);
    }
    // The file at path changes only here, after the whole pack has been written and closed.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return Fail(error, "cannot replace " + path + ": " + ec.message());
    }
    return true;
}
