#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/audio.h"

// One RIFF WAVE image held in memory (a sound effect from the sound pack). The chunk lookups
// walk the image each time; damaged images give empty results, never reads outside it.
class CWave {
public:
    CWave() = default;
    virtual ~CWave();
    CWave(const CWave&) = delete;
    CWave& operator=(const CWave&) = delete;

    // Copies `count` bytes into memory of its own; fails for no source or no bytes.
    bool LoadFromMemory(const void* source, uint32_t count);
    // The start of the 'fmt ' chunk; false when the wave is empty or has no complete record.
    bool GetFormat(platform::PcmFormat& format) const;
    // Size of the 'data' chunk, limited to the bytes the image really holds; 0 when empty.
    uint32_t GetDataSize() const;
    // Copies min(data size, maximum) bytes of the 'data' chunk; returns the count.
    uint32_t ReadData(uint8_t* destination, uint32_t maximum) const;
    // Allocates the whole 'data' chunk into `destination`; returns its size.
    uint32_t ReadData(std::unique_ptr<uint8_t[]>& destination) const;

    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

private:
    void Free();
    // Finds a chunk inside the RIFF 'WAVE' form; false when there is none.
    bool FindChunk(const char id[4], uint32_t& offset, uint32_t& size) const;

    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t notOwned_ = 0;
};
