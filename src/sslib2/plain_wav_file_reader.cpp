/*
 * Reads the sound of a scrambled WAVE music file (".m") straight from disk. Open descrambles and
 * checks the RIFF and fmt headers, then walks the chunks to the data chunk and records its offset
 * and size. Read, Seek and Tell then track the position through remaining_, the bytes of sound not
 * yet read, converting frames to bytes with blockAlign. Every header byte and sample byte is XORed
 * back with kMusicKey as it is read.
 */
#include "sslib2/plain_wav_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "sslib2/music_key.h"

namespace sslib2 {

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads up to `count` bytes, going on after interruptions; returns the bytes read.
size_t ReadFully(int fd, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, buffer + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

CPlainWavFileReader::~CPlainWavFileReader() { Close(); }

// Every failed step of Open after the file is opened goes through here, so a half-opened file is
// closed rather than kept.
bool CPlainWavFileReader::Fail() {
    Close();
    return false;
}

bool CPlainWavFileReader::Open(const char* name) {
    if (name == nullptr) return false;
    Close();  // reopening must not leak the previous file
    file_ = ::open(name, O_RDONLY | O_CLOEXEC);
    if (file_ < 0) return false;

    // Twelve bytes of RIFF header, then the "fmt " chunk's id and size.
    uint8_t head[20];
    if (ReadFully(file_, head, sizeof head) != sizeof head) return Fail();
    DescrambleMusic(head, sizeof head);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0)
        return Fail();
    uint32_t riffSize = Le32(head + 4);
    uint32_t fmtSize = Le32(head + 16);

    uint8_t fmt[16];
    if (ReadFully(file_, fmt, sizeof fmt) != sizeof fmt) return Fail();
    DescrambleMusic(fmt, sizeof fmt);
    format_.formatTag = Le16(fmt);
    format_.channels = Le16(fmt + 2);
    format_.framesPerSecond = Le32(fmt + 4);
    format_.bytesPerSecond = Le32(fmt + 8);
    format_.blockAlign = Le16(fmt + 12);
    format_.bitsPerSample = Le16(fmt + 14);
    // A frame of no bytes would make every frame count a division by zero.
    if (format_.formatTag != 1 || format_.blockAlign == 0) return Fail();

    // 64-bit positions: a damaged size can neither wrap the walk around nor stall it.
    uint64_t position = uint64_t{20} + fmtSize;
    // The RIFF size counts from byte 8, so the file ends at riffSize + 8. The walk starts after
    // the fmt chunk, skipping any fmt bytes beyond the 16 read: with fmtSize 16, the first chunk
    // is at byte 36.
    uint64_t end = uint64_t{riffSize} + 8;
    while (position < end) {
        uint8_t chunk[8];
        if (::lseek(file_, static_cast<off_t>(position), SEEK_SET) < 0) return Fail();
        if (ReadFully(file_, chunk, sizeof chunk) != sizeof chunk) return Fail();
        DescrambleMusic(chunk, sizeof chunk);
        uint32_t chunkSize = Le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // dataOffset_ is 32-bit, so a data chunk that starts beyond that range is refused.
            if (position + 8 > UINT32_MAX) return Fail();
            dataOffset_ = static_cast<uint32_t>(position + 8);
            dataSize_ = chunkSize;
            remaining_ = chunkSize;
            return true;  // the file stands at the first byte of sound
        }
        // Each step jumps the 8-byte chunk header plus the chunk itself: a 26-byte chunk at byte
        // 36 puts the next header at byte 70.
        position += uint64_t{8} + chunkSize;
    }
    return Fail();
}

void CPlainWavFileReader::Close() {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
}

bool CPlainWavFileReader::Read(void* destination, uint32_t bytes, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!IsOpen() || destination == nullptr) return false;
    // Never reads past the data chunk, whatever follows it in the file.
    uint32_t want = std::min(remaining_, bytes);
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t got = static_cast<uint32_t>(ReadFully(file_, out, want));
    // A file cut short ends its sound where the bytes end.
    remaining_ = got < want ? 0 : remaining_ - got;
    DescrambleMusic(out, got);
    if (bytesRead) *bytesRead = got;
    return true;
}

bool CPlainWavFileReader::Seek(uint32_t frame) {
    if (!IsOpen()) return false;
    uint64_t bytePosition = uint64_t{frame} * format_.blockAlign;
    // A frame exactly at the end of the data is allowed and leaves nothing to read.
    if (bytePosition > dataSize_) return false;
    if (::lseek(file_, static_cast<off_t>(dataOffset_ + bytePosition), SEEK_SET) < 0) return false;
    remaining_ = dataSize_ - static_cast<uint32_t>(bytePosition);
    return true;
}

uint32_t CPlainWavFileReader::Tell() const {
    if (format_.blockAlign == 0) return 0;
    // Counts the frames already read: with a blockAlign of 4 and 4000 bytes of data consumed, Tell
    // gives 1000.
    return (dataSize_ - remaining_) / format_.blockAlign;
}

uint32_t CPlainWavFileReader::GetLength() const {
    if (format_.blockAlign == 0) return 0;
    return dataSize_ / format_.blockAlign;
}

}  // namespace sslib2
