/*
 * Headless audio output: when asked, it mixes a span of virtual time from the shared mixer core on
 * the caller's thread. If a capture path was given, it also appends every mixed block to a WAVE
 * file. RenderFor turns elapsed milliseconds into a frame count and passes a scratch buffer to
 * Render, which mixes it and hands the samples to the capture. The capture writes its header on
 * opening and rewrites it as data grows and on destruction. With an empty path, or a file that
 * cannot be opened, mixing goes on and nothing is written.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_internal.h"

namespace platform {

namespace {

// Little-endian, as WAVE stores its numbers: the low byte comes first, and bits above 16 are
// dropped.
void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Everything the null device mixes, as a 44100 Hz 16-bit stereo WAVE file. The header's sizes
// are brought up to date about once a second, so a run that dies still leaves a playable file.
class WavCapture {
public:
    explicit WavCapture(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (file_) WriteHeader();
    }
    ~WavCapture() {
        if (!file_) return;
        WriteHeader();
        std::fclose(file_);
    }
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;

    // count is in samples, not frames. bytes_ is reused, so it only grows to the largest block
    // seen.
    void Append(const int16_t* samples, size_t count) {
        if (!file_) return;
        bytes_.resize(count * 2);
        for (size_t i = 0; i < count; ++i) PutLe16(&bytes_[2 * i], static_cast<uint16_t>(samples[i]));
        std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
        dataBytes_ += static_cast<uint32_t>(bytes_.size());
        sinceHeader_ += static_cast<uint32_t>(bytes_.size());
        // kMixRate * 4 bytes is one second of 16-bit stereo, which is 176400 bytes at 44100 Hz.
        if (sinceHeader_ >= kMixRate * 4) {
            WriteHeader();
            sinceHeader_ = 0;
        }
    }

private:
    void WriteHeader() {
        uint8_t h[44];
        std::copy_n("RIFF", 4, h);
        PutLe32(h + 4, 36 + dataBytes_);
        std::copy_n("WAVEfmt ", 8, h + 8);
        PutLe32(h + 16, 16);
        PutLe16(h + 20, 1);
        PutLe16(h + 22, kMixChannels);
        PutLe32(h + 24, kMixRate);
        PutLe32(h + 28, kMixRate * kMixChannels * 2);
        PutLe16(h + 32, kMixChannels * 2);
        PutLe16(h + 34, 16);
        std::copy_n("data", 4, h + 36);
        PutLe32(h + 40, dataBytes_);
        // On the first call the end is 0, and writing the header leaves the position at 44, so no
        // seek back is needed.
        long end = std::ftell(file_);
        std::fseek(file_, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, file_);
        if (end > 44) std::fseek(file_, end, SEEK_SET);
        std::fflush(file_);
    }

    std::FILE* file_;
    std::vector<uint8_t> bytes_;
    uint32_t dataBytes_ = 0;
    uint32_t sinceHeader_ = 0;
};

// Headless: mixes on the caller's thread only when asked, in virtual time.
class NullAudioMixer final : public AudioMixer {
public:
    explicit NullAudioMixer(const std::string& capturePath) {
        if (!capturePath.empty()) capture_ = std::make_unique<WavCapture>(capturePath);
    }

    void RenderFor(uint32_t milliseconds) override {
        elapsedMs_ += milliseconds;
        // Rounds down on the running total, not per step. 17 ms gives 749 frames, and 34 ms a
        // total of 1499, so the second step mixes 750 and no fraction of a frame is lost.
        uint64_t target = elapsedMs_ * kMixRate / 1000;
        uint32_t frames = static_cast<uint32_t>(target - timedFrames_);
        timedFrames_ = target;
        scratch_.resize(static_cast<size_t>(frames) * kMixChannels);
        Render(scratch_.data(), frames);
    }

    void Render(int16_t* out, uint32_t frames) override {
        core_->Mix(out, frames, true);
        if (capture_) capture_->Append(out, static_cast<size_t>(frames) * kMixChannels);
    }

    bool IsNull() const override { return true; }

private:
    std::unique_ptr<WavCapture> capture_;
    std::vector<int16_t> scratch_;
    uint64_t elapsedMs_ = 0;
    uint64_t timedFrames_ = 0;  // frames RenderFor has mixed, so 17 ms steps add up exactly
};

}  // namespace

std::unique_ptr<AudioMixer> AudioMixer::OpenNull(const std::string& captureWavPath) {
    return std::make_unique<NullAudioMixer>(captureWavPath);
}

}  // namespace platform
