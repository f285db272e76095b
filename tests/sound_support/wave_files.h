/*
 * Builds in-memory sound files and scratch files for the sslib2 tests. The little-endian writers
 * lay out a RIFF WAVE image from a PcmFormat made by Pcm. IndexedFrames fills that image with
 * frames that encode their own position, so IndexOfFrame can tell which source frame a rendered
 * frame came from. Scrambled turns a plain image into the form the readers open, and EncodeOgg
 * turns samples such as Tune's into an Ogg Vorbis stream. WriteFile puts the results into a
 * ScratchDir, whose lifetime bounds theirs.
 */
#pragma once
// Builders for the sound tests: WAVE images, scrambled music files, Ogg Vorbis streams and a
// scratch folder to put them in.
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "sslib2/music_key.h"

namespace sound_test {

// Writes the low 16 bits of x, low byte first, and drops the higher bits: PutLe16(v, 0x12345)
// appends 0x45 then 0x23.
inline void PutLe16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// id must supply four readable characters; no terminator or length check is made and none is
// written.
inline void PutId(std::vector<uint8_t>& v, const char* id) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

// Fills the derived fields the way PCM WAVE headers carry them: Pcm(2, 44100, 16) gives blockAlign
// 2 × 16 / 8 = 4 and bytesPerSecond 44100 × 4 = 176400. formatTag 1 marks integer PCM.
inline platform::PcmFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    platform::PcmFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.framesPerSecond = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.bytesPerSecond = rate * f.blockAlign;
    return f;
}

// One extra RIFF chunk: id gives the four-character tag and bytes the body, whose size MakeWave
// writes from bytes.size().
struct Chunk {
    std::string id;
    std::vector<uint8_t> bytes;
};

struct WaveLayout {
    uint32_t fmtSize = 16;             // bytes of 'fmt ' declared and written (extra bytes are 0)
    std::vector<Chunk> before;         // chunks between 'fmt ' and 'data'
    int64_t dataSizeOverride = -1;     // declared 'data' size, if not the real one
};

// A RIFF WAVE image (odd chunk sizes padded as RIFF files do, unless the layout says otherwise).
inline std::vector<uint8_t> MakeWave(const platform::PcmFormat& f, const std::vector<uint8_t>& pcm,
                                     const WaveLayout& layout = {}) {
    // The order is a 12-byte RIFF header, the 'fmt ' chunk, each extra chunk in turn, then 'data'.
    // With the default layout the PCM starts at offset 12 + 24 + 8 = 44.
    std::vector<uint8_t> v;
    PutId(v, "RIFF");
    // Placeholder for the RIFF size, filled in once the whole image exists.
    PutLe32(v, 0);
    PutId(v, "WAVE");
    PutId(v, "fmt ");
    PutLe32(v, layout.fmtSize);
    PutLe16(v, f.formatTag);
    PutLe16(v, f.channels);
    PutLe32(v, f.framesPerSecond);
    PutLe32(v, f.bytesPerSecond);
    PutLe16(v, f.blockAlign);
    PutLe16(v, f.bitsPerSample);
    // A fmtSize above 16 appends zero bytes so the declared and written lengths agree; fmtSize 18
    // adds two zero bytes.
    for (uint32_t i = 16; i < layout.fmtSize; ++i) v.push_back(0);
    for (const Chunk& c : layout.before) {
        PutId(v, c.id.c_str());
        PutLe32(v, static_cast<uint32_t>(c.bytes.size()));
        v.insert(v.end(), c.bytes.begin(), c.bytes.end());
    }
    PutId(v, "data");
    // The override changes only the declared size, not the bytes written, so a header can claim
    // more or fewer frames than follow it.
    PutLe32(v, layout.dataSizeOverride >= 0 ? static_cast<uint32_t>(layout.dataSizeOverride)
                                            : static_cast<uint32_t>(pcm.size()));
    v.insert(v.end(), pcm.begin(), pcm.end());
    // The RIFF size counts everything after the first eight bytes: a default image with 4 PCM
    // bytes is 48 bytes long and records 40.
    uint32_t riff = static_cast<uint32_t>(v.size() - 8);
    std::memcpy(&v[4], &riff, 4);
    return v;
}

// 16-bit stereo frames that name their own index: left = index & 0x7FFF, right = index >> 15.
inline std::vector<uint8_t> IndexedFrames(uint32_t frames, uint32_t first = 0) {
    // For index 40000, left is 40000 & 0x7FFF = 7232 and right is 1. Masking to 15 bits keeps left
    // non-negative when read back as int16_t.
    std::vector<uint8_t> v;
    v.reserve(static_cast<size_t>(frames) * 4);
    for (uint32_t i = first; i < first + frames; ++i) {
        PutLe16(v, i & 0x7FFF);
        PutLe16(v, i >> 15);
    }
    return v;
}
// Inverse of IndexedFrames: 7232 | (1 << 15) = 40000. The left sample goes through uint16_t first
// so it is not sign-extended.
inline uint32_t IndexOfFrame(const int16_t* frame) {
    return static_cast<uint32_t>(static_cast<uint16_t>(frame[0])) | (static_cast<uint32_t>(frame[1]) << 15);
}

// Takes bytes by value and transforms the copy. The tests treat DescrambleMusic as its own
// inverse, so the same call both scrambles a plain image and restores a scrambled one.
inline std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes) {
    DescrambleMusic(bytes.data(), bytes.size());
    return bytes;
}

// Aborts rather than returning an error, so a test can't carry on without its file. An empty
// vector writes an empty file and skips fwrite.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A missing or unreadable file yields an empty vector, the same as an empty file; the body is read
// in 64 KiB pieces.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Ogg Vorbis of interleaved 16-bit samples.
inline std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate,
                                      float quality = 0.3f) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    // Set-up follows libvorbis order: info, encoder mode, comment, analysis state, then block. The
    // clears at the end undo these in reverse.
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) std::abort();
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 20261212);
    ogg_page og;
    ogg_packet op;
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet h1, h2, h3;
    // The three header packets are flushed onto pages of their own before any audio, as Ogg Vorbis
    // streams require.
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    while (ogg_stream_flush(&os, &og)) append(og);

    // Pulls every block the analysis can emit, encodes it and appends each page libogg completes.
    // A partly filled page stays buffered until the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) append(og);
            }
        }
    };
    // A trailing partial frame is ignored. Samples are fed 4096 frames at a time, deinterleaved
    // into per-channel float buffers and scaled by 1/32768, so −32768 becomes −1.0.
    size_t frames = samples.size() / channels;
    for (size_t start = 0; start < frames; start += 4096) {
        size_t n = std::min<size_t>(4096, frames - start);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(start + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Writing zero frames marks the end of the stream. The last drain then emits the final
    // packets, and the flush writes the last, partly filled page.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) append(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// A stereo tune of `frames` frames: two tones, loud enough to survive encoding.
inline std::vector<int16_t> Tune(uint32_t frames) {
    // Amplitudes of 8000 and 6000 stay well inside int16_t, and the different step per frame keeps
    // the two channels distinct.
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(8000.0 * std::sin(i * 0.0627));
        s[2 * i + 1] = static_cast<int16_t>(6000.0 * std::sin(i * 0.0411));
    }
    return s;
}

// A folder of its own under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the array must
        // be writable; path_ copies the result before the array goes away.
        char pattern[] = "/tmp/kestovar-sound-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        path_ = made;
    }
    ~ScratchDir() {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Joins with one slash and does not check name, so name may be a file not yet made or a
    // wildcard pattern.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace sound_test
