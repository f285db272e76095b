/*
 * Decodes a scrambled Ogg Vorbis music file with vorbisfile. The decoder reads the file through
 * four callbacks that share a Source (descriptor, start offset and length), and the read callback
 * undoes the XOR on each block. Every byte uses the same key, so the decoder can seek anywhere and
 * still get plain data. Open checks the stream and fills in the PCM format; Read and Seek then
 * work in 16-bit frames. Close, or the destructor, clears the decoder, which closes the file.
 */
#include "sslib2/ogg_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "sslib2/music_key.h"

namespace sslib2 {

namespace {

using Source = COggFileReader::Source;

size_t ReadCallback(void* buffer, size_t elementSize, size_t count, void* data) {
    auto* source = static_cast<Source*>(data);
    size_t want = elementSize * count;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // Loops because read can return fewer bytes than asked for or be interrupted; end of file or
    // an error stops it with whatever was read so far.
    while (done < want) {
        ssize_t n = ::read(source->file, out + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    DescrambleMusic(out, done);
    return done;
}

int SeekCallback(void* data, ogg_int64_t offset, int whence) {
    auto* source = static_cast<Source*>(data);
    off_t result;
    switch (whence) {
    // The decoder's offsets count from base, the start of the stream in the file.
    case SEEK_SET: result = ::lseek(source->file, static_cast<off_t>(source->base + offset), SEEK_SET); break;
    case SEEK_CUR: result = ::lseek(source->file, static_cast<off_t>(offset), SEEK_CUR); break;
    case SEEK_END:
        // The end is turned into an absolute position: with base 0 and length 1000, an offset of
        // -200 seeks to byte 800.
        result = ::lseek(source->file, static_cast<off_t>(uint64_t{source->base} + source->length + offset), SEEK_SET);
        break;
    default: return -1;
    }
    return result < 0 ? -1 : 0;
}

int CloseCallback(void* data) {
    auto* source = static_cast<Source*>(data);
    int result = ::close(source->file);
    *source = Source{};
    return result == 0 ? 0 : -1;
}

long TellCallback(void* data) {
    auto* source = static_cast<Source*>(data);
    off_t position = ::lseek(source->file, 0, SEEK_CUR);
    if (position < 0) return -1;
    return static_cast<long>(position - source->base);
}

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

}  // namespace

COggFileReader::~COggFileReader() { Close(); }

bool COggFileReader::Open(const char* name) {
    // An open reader is refused rather than reopened, so it must be closed first.
    if (IsOpen() || name == nullptr) return false;
    int file = ::open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat st {};
    // Sizes beyond 32 bits are refused because Source keeps the length in 32 bits.
    if (::fstat(file, &st) != 0 || st.st_size > static_cast<off_t>(UINT32_MAX)) {
        ::close(file);
        return false;
    }
    source_ = Source{file, 0, static_cast<uint32_t>(st.st_size)};

    if (ov_open_callbacks(&source_, &decoder_, nullptr, 0, kCallbacks) != 0) {
        // A failed open leaves the file to us.
        ::close(source_.file);
        source_ = Source{};
        return false;
    }
    vorbis_info* info = ov_info(&decoder_, -1);
    ogg_int64_t total = ov_pcm_total(&decoder_, -1);
    // Only seekable streams with a known channel count, rate and length are taken, since Seek,
    // GetFormat and GetLength depend on them.
    if (!ov_seekable(&decoder_) || info == nullptr || info->channels <= 0 || info->rate <= 0 || total < 0) {
        ov_clear(&decoder_);  // closes the file through the callback
        source_ = Source{};
        return false;
    }
    format_.formatTag = 1;
    format_.channels = static_cast<uint16_t>(info->channels);
    format_.framesPerSecond = static_cast<uint32_t>(info->rate);
    format_.bitsPerSample = 16;
    // Stereo at 44100 Hz gives a blockAlign of 4 and 176400 bytes per second.
    format_.blockAlign = static_cast<uint16_t>(info->channels * 2);
    format_.bytesPerSecond = format_.framesPerSecond * format_.blockAlign;
    totalFrames_ = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    endOfStream_ = 0;
    return true;
}

void COggFileReader::Close() {
    if (IsOpen()) ov_clear(&decoder_);
    source_ = Source{};
}

bool COggFileReader::Read(void* destination, uint32_t bytes, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!IsOpen() || destination == nullptr) return false;
    auto* out = static_cast<char*>(destination);
    uint32_t done = 0;
    while (done < bytes) {
        int bitstream = 0;
        uint32_t room = bytes - done;
        // Asks for 16-bit signed little-endian samples. The length is capped because ov_read takes
        // an int.
        long n = ov_read(&decoder_, out + done, room > INT32_MAX ? INT32_MAX : static_cast<int>(room), 0, 2, 1,
                         &bitstream);
        // A decoder error ends the read just as the end of the stream does. Read still returns
        // true with the bytes it got, and IsEof then reports the end.
        if (n <= 0) {
            endOfStream_ = 1;
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    if (bytesRead) *bytesRead = done;
    return true;
}

bool COggFileReader::Seek(uint32_t frame) {
    if (!IsOpen()) return false;
    if (ov_pcm_seek(&decoder_, frame) != 0) return false;
    // A successful seek clears the end flag, so reading can go on from the new frame.
    endOfStream_ = 0;
    return true;
}

uint32_t COggFileReader::Tell() const {
    if (!IsOpen()) return 0;
    ogg_int64_t frame = ov_pcm_tell(const_cast<OggVorbis_File*>(&decoder_));
    return frame < 0 ? 0 : static_cast<uint32_t>(frame);
}

}  // namespace sslib2
