#pragma once
// What the sound fuzz targets do with one input; the sslib2 tests run the same on mutated files.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// What one damaged input did: whether the reader took it, and the first promise it broke (a
// fuzzer stops on it; the tests name it).
struct Verdict {
    bool accepted = false;
    const char* broken = nullptr;
    void Check(bool kept, const char* promise) {
        if (!kept && broken == nullptr) broken = promise;
    }
};

inline Verdict ExerciseWave(const uint8_t* data, size_t size) {
    Verdict verdict;
    CWave wave;
    if (!wave.LoadFromMemory(data, static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX)))) return verdict;
    platform::PcmFormat format;
    verdict.accepted = wave.GetFormat(format);
    uint32_t dataSize = wave.GetDataSize();
    verdict.Check(dataSize <= size, "data larger than the image");
    std::vector<uint8_t> buffer(std::min<uint32_t>(dataSize, 1u << 20));
    const uint32_t copied = wave.ReadData(buffer.data(), static_cast<uint32_t>(buffer.size()));
    verdict.Check(copied <= buffer.size(), "copied more than asked");
    std::unique_ptr<uint8_t[]> whole;
    verdict.Check(wave.ReadData(whole) <= dataSize, "whole copy larger than the data");
    return verdict;
}

// Reads, seeks and reads again, as the music stream would, with a bound on the bytes asked for.
inline void ExerciseReader(sslib2::CWaveReader& reader, Verdict& verdict) {
    const platform::PcmFormat format = reader.GetFormat();
    verdict.Check(format.blockAlign > 0, "opened with frames of no bytes");
    std::vector<uint8_t> block(33076);
    uint64_t total = 0;
    while (total < (4u << 20)) {
        uint32_t got = 0;
        if (!reader.Read(block.data(), static_cast<uint32_t>(block.size()), &got) || got == 0) break;
        verdict.Check(got <= block.size(), "read more than asked");
        total += got;
    }
    uint32_t length = reader.GetLength();
    for (uint32_t frame : {0u, length / 2, length, length + 1}) {
        if (!reader.Seek(frame)) continue;
        verdict.Check(frame <= length, "sought past the end");
        verdict.Check(reader.Tell() == frame, "position differs from the one sought");
        uint32_t got = 0;
        reader.Read(block.data(), 4096, &got);
        verdict.Check(got <= 4096, "read more than asked");
        reader.IsEof();
    }
    reader.GetLoopEnd();
    reader.IsLong();
    reader.Close();
}

inline Verdict ExercisePlainReader(const uint8_t* data, size_t size) {
    Verdict verdict;
    MemoryFile file(data, size);
    if (!file.ok()) return verdict;
    sslib2::CPlainWavFileReader reader;
    verdict.accepted = reader.Open(file.path());
    if (verdict.accepted) ExerciseReader(reader, verdict);
    return verdict;
}

inline Verdict ExerciseOggReader(const uint8_t* data, size_t size) {
    Verdict verdict;
    MemoryFile file(data, size);
    if (!file.ok()) return verdict;
    sslib2::COggFileReader reader;
    verdict.accepted = reader.Open(file.path());
    if (verdict.accepted) ExerciseReader(reader, verdict);
    return verdict;
}

}  // namespace sound_fuzz
