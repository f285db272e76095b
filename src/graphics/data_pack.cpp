#include "graphics/data_pack.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using PackFile = std::unique_ptr<std::FILE, FileCloser>;

bool ReadExactly(std::FILE* file, void* buffer, size_t size) {
    return size != 0 && std::fread(buffer, 1, size, file) == size;
}

uint32_t Le32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool ReadU32(std::FILE* file, uint32_t& value) {
    uint8_t bytes[4];
    if (!ReadExactly(file, bytes, sizeof bytes)) return false;
    value = Le32(bytes);
    return true;
}

// Opens a pack and checks its signature and entry count; the file is left at the directory.
PackFile OpenPack(const char* path, uint32_t& count, uint64_t& fileSize) {
    PackFile file(std::fopen(path, "rb"));
    if (!file) return nullptr;
    // The directory is checked against the real length, so that a damaged pack cannot make us
    // allocate or read more than the file holds.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
    long end = std::ftell(file.get());
    if (end < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
    fileSize = static_cast<uint64_t>(end);

    char signature[sizeof kPackSignature];
    if (!ReadExactly(file.get(), signature, sizeof signature)) return nullptr;
    if (std::memcmp(signature, kPackSignature, sizeof kPackSignature) != 0) return nullptr;
    if (!ReadU32(file.get(), count) || count == 0) return nullptr;
    return file;
}

// One directory entry; the name buffer is zero-filled so the name always ends in a terminator.
struct DirectoryEntry {
    char name[280];
    uint8_t nameLength;
    uint32_t size;
    uint32_t offset;
};

void Unscramble(uint8_t* data, uint32_t size) {
    const uint32_t key4 = kPackKey * 0x01010101u;
    uint32_t i = 0;
    for (; i + 4 <= size; i += 4) {
        uint32_t word;
        std::memcpy(&word, data + i, 4);
        word ^= key4;
        std::memcpy(data + i, &word, 4);
    }
    for (; i < size; ++i) data[i] ^= kPackKey;
}

// The directory, read in blocks and walked in memory: a picture set reads a hundred entries, and
// reading each entry field by field through the stream cost more than the pictures' own bytes.
// An entry the file cuts short ends the walk.
class DirectoryReader {
public:
    explicit DirectoryReader(std::FILE* file) : file_(file) {}

    bool Next(DirectoryEntry& entry) {
        std::memset(entry.name, 0, sizeof entry.name);
        if (!Have(1)) return false;
        entry.nameLength = buffer_[at_];
        if (entry.nameLength == 0) return false;  // a name of no bytes is a failed read
        if (!Have(1 + size_t{entry.nameLength} + 8)) return false;
        std::memcpy(entry.name, &buffer_[at_ + 1], entry.nameLength);
        const uint8_t* numbers = &buffer_[at_ + 1 + entry.nameLength];
        entry.size = Le32(numbers);
        entry.offset = Le32(numbers + 4);
        at_ += 1 + size_t{entry.nameLength} + 8;
        return true;
    }

private:
    // At least `bytes` unread bytes in the buffer, reading more of the file when needed.
    bool Have(size_t bytes) {
        while (buffer_.size() - at_ < bytes) {
            if (ended_) return false;
            const size_t kept = buffer_.size() - at_;
            if (kept > 0) std::memmove(buffer_.data(), buffer_.data() + at_, kept);
            buffer_.resize(kept + kBlock);
            at_ = 0;
            const size_t got = std::fread(buffer_.data() + kept, 1, kBlock, file_);
            buffer_.resize(kept + got);
            if (got < kBlock) ended_ = true;
        }
        return true;
    }

    static constexpr size_t kBlock = 8192;
    std::FILE* file_;
    std::vector<uint8_t> buffer_;
    size_t at_ = 0;
    bool ended_ = false;
};

const PackSession* activeSession = nullptr;

// Reads and unscrambles one entry's bytes once its place is known.
int ReadEntryBytes(std::FILE* file, uint64_t fileSize, uint32_t offset, uint32_t entrySize,
                   std::unique_ptr<uint8_t[]>& data, uint32_t& size) {
    if (entrySize == 0 || static_cast<uint64_t>(offset) + entrySize > fileSize) return 0;
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[entrySize]);
    if (!buffer) return 0;
    if (!ReadExactly(file, buffer.get(), entrySize)) return 0;
    Unscramble(buffer.get(), entrySize);
    data = std::move(buffer);
    size = entrySize;
    return 1;
}

}  // namespace

PackSession::PackSession(const std::string& path) : path_(path) {
    if (activeSession) return;
    uint32_t count = 0;
    PackFile file = OpenPack(path.c_str(), count, fileSize_);
    if (!file) return;
    DirectoryReader directory(file.get());
    DirectoryEntry entry;
    for (uint32_t i = 0; i < count; ++i) {
        // A damaged directory: the entries are read one by one as without a session.
        if (!directory.Next(entry)) return;
        // Names compare up to their first zero byte, as the walk through the file compares them.
        entries_.push_back({std::string(entry.name), entry.size, entry.offset});
    }
    // The first of equal names wins, as in the walk through the file.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    file_ = file.release();
    ok_ = true;
    activeSession = this;
}

PackSession::~PackSession() {
    if (activeSession == this) activeSession = nullptr;
    if (file_) std::fclose(file_);
}

int ReadPackEntry(const char* path, const char* name, std::unique_ptr<uint8_t[]>& data, uint32_t& size) {
    data.reset();
    size = 0;
    if (path == nullptr || name == nullptr) return 0;
    if (const PackSession* s = activeSession; s && s->ok_ && s->path_ == path) {
        const std::string key(name);
        auto it = std::lower_bound(s->entries_.begin(), s->entries_.end(), key,
                                   [](const PackSession::Entry& e, const std::string& k) { return e.name < k; });
        if (it != s->entries_.end() && it->name == key)
            return ReadEntryBytes(s->file_, s->fileSize_, it->offset, it->size, data, size);
        return 0;
    }

    uint32_t count = 0;
    uint64_t fileSize = 0;
    PackFile file = OpenPack(path, count, fileSize);
    if (!file) return 0;

    // A huge count costs nothing: the scan ends at the first short read.
    DirectoryReader directory(file.get());
    DirectoryEntry entry;
    bool found = false;
    for (uint32_t i = 0; i < count && !found; ++i) {
        if (!directory.Next(entry)) return 0;
        found = std::strcmp(entry.name, name) == 0;
    }
    if (!found) return 0;
    return ReadEntryBytes(file.get(), fileSize, entry.offset, entry.size, data, size);
}

bool ReadPackDirectory(const char* path, std::vector<PackDirectoryEntry>& entries) {
    entries.clear();
    if (path == nullptr) return false;
    uint32_t count = 0;
    uint64_t fileSize = 0;
    PackFile file = OpenPack(path, count, fileSize);
    if (!file) return false;
    DirectoryReader directory(file.get());
    DirectoryEntry entry;
    for (uint32_t i = 0; i < count; ++i) {
        if (!directory.Next(entry)) return false;
        entries.push_back({std::string(entry.name, entry.nameLength), entry.size, entry.offset});
    }
    return true;
}
