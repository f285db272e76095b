// kvmusic: the music file tool.
//   kvmusic scramble IN OUT    XORs every byte with the music key (the same call undoes it)
//   kvmusic pcm FILE OUTFILE [--seek FRAME] [--frames N]
//                              decodes a ".m" or ".mx" file through the game's own readers,
//                              prints its format and length, writes raw 16-bit PCM
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sslib2/music_key.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kvmusic scramble IN OUT\n"
                 "       kvmusic pcm FILE OUTFILE [--seek FRAME] [--frames N]\n");
    return 2;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool ParseCount(const char* text, uint32_t& value) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || v > UINT32_MAX) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Copies IN to OUT in 64 KiB chunks, running DescrambleMusic over each chunk in place before
// writing it; returns 0 on success, 1 on any open, read, write or close failure.
int Scramble(const char* in, const char* out) {
    std::FILE* src = std::fopen(in, "rb");
    if (!src) {
        std::fprintf(stderr, "kvmusic: cannot open %s\n", in);
        return 1;
    }
    std::FILE* dst = std::fopen(out, "wb");
    if (!dst) {
        std::fclose(src);
        std::fprintf(stderr, "kvmusic: cannot create %s\n", out);
        return 1;
    }
    std::vector<uint8_t> buffer(1 << 16);
    bool ok = true;
    size_t n;
    // The loop keeps going after a write error so the whole input is still read, but the result is
    // already marked as failed.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), src)) > 0) {
        DescrambleMusic(buffer.data(), n);
        if (std::fwrite(buffer.data(), 1, n, dst) != n) ok = false;
    }
    // fread returns 0 both at end of file and on error, so the stream's error flag is checked
    // after the loop to tell them apart.
    if (std::ferror(src)) ok = false;
    std::fclose(src);
    // Closing the output flushes buffered data, so a failed close is counted as a failed write.
    if (std::fclose(dst) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "kvmusic: failed writing %s\n", out);
    return ok ? 0 : 1;
}

// Expects argv laid out as "kvmusic pcm FILE OUTFILE [options]"; frames stays UINT32_MAX unless
// given, which in practice means read until the reader stops returning data.
int DecodePcm(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::string file = argv[2];
    const char* outName = argv[3];
    uint32_t seek = 0, frames = UINT32_MAX;
    // A flag given twice keeps its last value; a flag with no value after it falls to the else
    // branch and prints usage.
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seek") == 0 && i + 1 < argc) {
            if (!ParseCount(argv[++i], seek)) return Usage();
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            if (!ParseCount(argv[++i], frames)) return Usage();
        } else {
            return Usage();
        }
    }

    std::unique_ptr<sslib2::CWaveReader> reader;
    // The suffix test is case-sensitive, so "song.MX" is rejected; ".mx" goes to COggFileReader
    // and ".m" to CPlainWavFileReader.
    if (EndsWith(file, ".mx")) {
        auto ogg = std::make_unique<sslib2::COggFileReader>();
        if (!ogg->Open(file.c_str())) {
            std::fprintf(stderr, "kvmusic: %s is not a readable scrambled Ogg Vorbis file\n", file.c_str());
            return 1;
        }
        reader = std::move(ogg);
    } else if (EndsWith(file, ".m")) {
        auto wav = std::make_unique<sslib2::CPlainWavFileReader>();
        if (!wav->Open(file.c_str())) {
            std::fprintf(stderr, "kvmusic: %s is not a readable scrambled WAVE file\n", file.c_str());
            return 1;
        }
        reader = std::move(wav);
    } else {
        std::fprintf(stderr, "kvmusic: %s: the name must end in .m or .mx\n", file.c_str());
        return 1;
    }

    platform::PcmFormat f = reader->GetFormat();
    std::printf("format %u channels %u Hz %u bits, block %u, %u bytes/s\n", f.channels, f.framesPerSecond,
                f.bitsPerSample, f.blockAlign, f.bytesPerSecond);
    std::printf("length %u frames\n", reader->GetLength());
    // Seek is called only for a nonzero frame; a zero value reads from wherever Open left the
    // reader.
    if (seek != 0 && !reader->Seek(seek)) {
        std::fprintf(stderr, "kvmusic: cannot seek to frame %u\n", seek);
        return 1;
    }

    std::FILE* out = std::fopen(outName, "wb");
    if (!out) {
        std::fprintf(stderr, "kvmusic: cannot create %s\n", outName);
        return 1;
    }
    const uint32_t align = f.blockAlign;
    const uint32_t chunkFrames = 4096;
    // The buffer holds 4096 frames of blockAlign bytes each, for example 16384 bytes for 16-bit
    // stereo with a block of 4.
    std::vector<uint8_t> buffer(static_cast<size_t>(chunkFrames) * align);
    std::vector<uint8_t> wide;
    uint64_t written = 0;
    bool ok = true;
    while (written < frames) {
        // want is in bytes. With --frames 10000 and align 4, the requests are 16384, 16384, then
        // 1808 frames times 4 = 7232 bytes.
        uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(chunkFrames, frames - written)) * align;
        uint32_t got = 0;
        // A failed Read or a zero-byte read both end the loop; neither changes ok.
        if (!reader->Read(buffer.data(), want, &got) || got == 0) break;
        // Bytes of a partial frame are dropped and not carried into the next read, e.g. got 4098
        // with align 4 becomes 4096.
        got -= got % align;
        if (f.bitsPerSample == 8) {
            // Widened so that every output is 16-bit.
            wide.resize(static_cast<size_t>(got) * 2);
            for (uint32_t i = 0; i < got; ++i) {
                // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and
                // 255 becomes 32512; each is then stored low byte first.
                int16_t s = static_cast<int16_t>((buffer[i] - 128) * 256);
                wide[2 * i] = static_cast<uint8_t>(s);
                wide[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
            }
            if (std::fwrite(wide.data(), 1, wide.size(), out) != wide.size()) ok = false;
        } else {
            // Samples of any other depth are written exactly as the reader returned them.
            if (std::fwrite(buffer.data(), 1, got, out) != got) ok = false;
        }
        // got is in source bytes, so dividing by the source blockAlign counts frames correctly
        // even when the 8-bit output is twice as large.
        written += got / align;
        if (!ok) break;
    }
    if (std::fclose(out) != 0) ok = false;
    // The frame count is printed even when writing failed, so it shows how far the output got.
    std::printf("wrote %llu frames\n", static_cast<unsigned long long>(written));
    if (!ok) std::fprintf(stderr, "kvmusic: failed writing %s\n", outName);
    return ok ? 0 : 1;
}

}  // namespace

// Bad or missing arguments exit with 2 from Usage; decode and file errors exit with 1.
int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "scramble") == 0) {
        if (argc != 4) return Usage();
        return Scramble(argv[2], argv[3]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "pcm") == 0) return DecodePcm(argc, argv);
    return Usage();
}
