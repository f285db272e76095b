#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The data pack format shared by the picture pack and the sound pack: a signature, an entry
// count, a directory of (name, size, offset) and the entries' bytes XORed with one key byte.
inline constexpr char kPackSignature[11] = {'k', 'v', 'm', 'k', 'd', 'a', 't', 'a', '0', '0', 0x1B};
// Shared by the program and the pack writer.
inline constexpr uint8_t kPackKey = 0xA7;

inline constexpr const char* kPicturePackFile = "kvdata01_trial.dat";
inline constexpr const char* kSoundPackFile = "kvdata02.dat";

// Reads one named entry, unscrambled. 1 on success (data holds exactly `size` bytes), 0 on
// failure (data empty).
int ReadPackEntry(const char* path, const char* name, std::unique_ptr<uint8_t[]>& data, uint32_t& size);

// While one lives, entries of its pack are read through one open file and one reading of the
// directory (a picture set reads a hundred entries: opening the pack and walking its directory
// for each cost a fifth of loading them). Entries of other packs are read as ever. One at a time.
class PackSession {
public:
    explicit PackSession(const std::string& path);
    ~PackSession();
    PackSession(const PackSession&) = delete;
    PackSession& operator=(const PackSession&) = delete;

private:
    friend int ReadPackEntry(const char*, const char*, std::unique_ptr<uint8_t[]>&, uint32_t&);
    struct Entry {
        std::string name;
        uint32_t size;
        uint32_t offset;
    };
    std::string path_;
    std::FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
    std::vector<Entry> entries_;  // sorted by name
    bool ok_ = false;
};

// The directory as stored, in file order (for the pack tool). False when the signature, the count
// or the directory is damaged.
struct PackDirectoryEntry {
    std::string name;
    uint32_t size;
    uint32_t offset;
};
bool ReadPackDirectory(const char* path, std::vector<PackDirectoryEntry>& entries);
