#pragma once
// What the sound fuzz targets do with one input; the sslib2 tests run the same on mutated files.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"
#include "sslib2/wave.h"

namespace sound_fuzz {

// The input as a file the readers can open by name, kept in memory.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(::memfd_create("kestovar-fuzz", MFD_CLOEXEC)) {
        size_t done = 0;
        while (fd_ >= 0 && done < size) {
            ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    const char* path() const { return path_.c_str(); }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
    std::string path_;
};

inline void ExerciseWave(const uint8_t* data, size_t size) {
    CWave wave;
    if (!wave.LoadFromMemory(data, static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX)))) return;
    platform::PcmFormat format;
    wave.GetFormat(format);
    uint32_t dataSize = wave.GetDataSize();
    std::vector<uint8_t> buffer(std::min<uint32_t>(dataSize, 1u << 20));
    wave.ReadData(buffer.data(), static_cast<uint32_t>(buffer.size()));
    std::unique_ptr<uint8_t[]> whole;
    wave.ReadData(whole);
}

// Reads, seeks and reads again, as the music stream would, with a bound on the bytes asked for.
inline void ExerciseReader(sslib2::CWaveReader& reader) {
    std::vector<uint8_t> block(33076);
    uint64_t total = 0;
    while (total < (4u << 20)) {
        uint32_t got = 0;
        if (!reader.Read(block.data(), static_cast<uint32_t>(block.size()), &got) || got == 0) break;
        total += got;
    }
    uint32_t length = reader.GetLength();
    for (uint32_t frame : {0u, length / 2, length, length + 1}) {
        if (!reader.Seek(frame)) continue;
        reader.Tell();
        uint32_t got = 0;
        reader.Read(block.data(), 4096, &got);
        reader.IsEof();
    }
    reader.GetFormat();
    reader.GetLoopEnd();
    reader.IsLong();
    reader.Close();
}

inline void ExercisePlainReader(const uint8_t* data, size_t size) {
    MemoryFile file(data, size);
    if (!file.ok()) return;
    sslib2::CPlainWavFileReader reader;
    if (reader.Open(file.path())) ExerciseReader(reader);
}

inline void ExerciseOggReader(const uint8_t* data, size_t size) {
    MemoryFile file(data, size);
    if (!file.ok()) return;
    sslib2::COggFileReader reader;
    if (reader.Open(file.path())) ExerciseReader(reader);
}

}  // namespace sound_fuzz
