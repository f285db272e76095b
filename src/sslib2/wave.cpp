/*
 * Keeps a RIFF WAVE image as one owned byte array and answers format and sample queries by walking
 * its chunks again on every call. LoadFromMemory replaces any earlier image with a private copy.
 * GetFormat, GetDataSize and both ReadData overloads all go through FindChunk, which limits every
 * chunk to the smaller of the form's declared length and the image's real size.
 */
#include "sslib2/wave.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Builds the value from single bytes in little-endian order, so neither alignment nor host byte
// order matters; Le16 does the same for 16 bits.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

CWave::~CWave() { Free(); }

void CWave::Free() {
    // Memory flagged by notOwned_ is only forgotten, not deleted.
    if (data_ != nullptr && notOwned_ == 0) delete[] data_;
    data_ = nullptr;
    size_ = 0;
    notOwned_ = 0;
}

bool CWave::LoadFromMemory(const void* source, uint32_t count) {
    Free();
    // The earlier image was already freed, so a failed load leaves the wave empty.
    if (source == nullptr || count == 0) return false;
    uint8_t* copy = new (std::nothrow) uint8_t[count];
    if (copy == nullptr) return false;
    std::memcpy(copy, source, count);
    data_ = copy;
    size_ = count;
    notOwned_ = 0;
    return true;
}

bool CWave::FindChunk(const char id[4], uint32_t& offset, uint32_t& size) const {
    if (data_ == nullptr || size_ < 12) return false;
    if (std::memcmp(data_, "RIFF", 4) != 0 || std::memcmp(data_ + 8, "WAVE", 4) != 0) return false;
    // The form ends where it says, or where the image ends if that comes first.
    uint64_t end = std::min<uint64_t>(uint64_t{8} + Le32(data_ + 4), size_);
    uint64_t pos = 12;
    // Each step needs a whole 8-byte header inside the form; with end at 44, a header at pos 36
    // fits and one at 40 does not.
    while (pos + 8 <= end) {
        uint32_t chunkSize = Le32(data_ + pos + 4);
        if (std::memcmp(data_ + pos, id, 4) == 0) {
            offset = static_cast<uint32_t>(pos + 8);
            size = static_cast<uint32_t>(std::min<uint64_t>(chunkSize, end - (pos + 8)));
            return true;
        }
        // Chunks are padded to an even length.
        pos += uint64_t{8} + chunkSize + (chunkSize & 1);
    }
    return false;
}

bool CWave::GetFormat(platform::PcmFormat& format) const {
    format = platform::PcmFormat{};
    uint32_t offset = 0, size = 0;
    if (!FindChunk("fmt ", offset, size) || size < 16) return false;
    const uint8_t* p = data_ + offset;
    format.formatTag = Le16(p);
    format.channels = Le16(p + 2);
    format.framesPerSecond = Le32(p + 4);
    format.bytesPerSecond = Le32(p + 8);
    format.blockAlign = Le16(p + 12);
    format.bitsPerSample = Le16(p + 14);
    return true;
}

uint32_t CWave::GetDataSize() const {
    uint32_t offset = 0, size = 0;
    if (!FindChunk("data", offset, size)) return 0;
    return size;
}

uint32_t CWave::ReadData(uint8_t* destination, uint32_t maximum) const {
    uint32_t offset = 0, size = 0;
    if (destination == nullptr || !FindChunk("data", offset, size)) return 0;
    uint32_t count = std::min(size, maximum);
    std::memcpy(destination, data_ + offset, count);
    return count;
}

uint32_t CWave::ReadData(std::unique_ptr<uint8_t[]>& destination) const {
    uint32_t offset = 0, size = 0;
    if (!FindChunk("data", offset, size) || size == 0) return 0;
    destination.reset(new (std::nothrow) uint8_t[size]);
    if (!destination) return 0;
    std::memcpy(destination.get(), data_ + offset, size);
    return size;
}
