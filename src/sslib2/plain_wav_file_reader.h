/*
 * Declares a CWaveReader over a file descriptor: the reader counts as open while file_ is
 * non-negative, and at its end once remaining_ reaches zero.
 */
#pragma once
#include "sslib2/wave_reader.h"

namespace sslib2 {

// Streams the PCM of a scrambled RIFF WAVE file (".m"), descrambling in place as it reads.
class CPlainWavFileReader : public CWaveReader {
public:
    CPlainWavFileReader() = default;
    ~CPlainWavFileReader() override;
    CPlainWavFileReader(const CPlainWavFileReader&) = delete;
    CPlainWavFileReader& operator=(const CPlainWavFileReader&) = delete;

    bool Open(const char* name);

    void Close() override;
    bool IsOpen() const override { return file_ >= 0; }
    bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) override;
    bool Seek(uint32_t frame) override;
    uint32_t Tell() const override;
    // A closed reader reports false here, whatever remaining_ holds.
    bool IsEof() const override { return IsOpen() && remaining_ == 0; }
    platform::PcmFormat GetFormat() const override { return format_; }
    uint32_t GetLength() const override;

private:
    bool Fail();

    // -1 marks no open file, which is the value IsOpen tests against.
    int file_ = -1;
    uint32_t dataOffset_ = 0;
    uint32_t dataSize_ = 0;
    uint32_t remaining_ = 0;
    platform::PcmFormat format_{};
};

}  // namespace sslib2
