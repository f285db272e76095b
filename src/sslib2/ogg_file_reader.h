#pragma once
#include <vorbis/vorbisfile.h>

#include "sslib2/wave_reader.h"

namespace sslib2 {

// Streams the PCM of a scrambled Ogg Vorbis file (".mx") as 16-bit signed little-endian
// samples; the decoder reads the file through callbacks that descramble it.
class COggFileReader : public CWaveReader {
public:
    COggFileReader() = default;
    ~COggFileReader() override;
    COggFileReader(const COggFileReader&) = delete;
    COggFileReader& operator=(const COggFileReader&) = delete;

    bool Open(const char* name);

    void Close() override;
    bool IsOpen() const override { return source_.file >= 0; }
    bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) override;
    bool Seek(uint32_t frame) override;
    uint32_t Tell() const override;
    bool IsEof() const override { return endOfStream_ != 0; }
    platform::PcmFormat GetFormat() const override { return format_; }
    uint32_t GetLength() const override { return totalFrames_; }

    // Where the Ogg stream lies in its file; the callbacks' private data.
    struct Source {
        int file = -1;
        uint32_t base = 0;
        uint32_t length = 0;
    };

private:
    Source source_;
    OggVorbis_File decoder_{};
    platform::PcmFormat format_{};
    uint32_t totalFrames_ = 0;
    uint8_t endOfStream_ = 0;
};

}  // namespace sslib2
