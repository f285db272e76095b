// Damaged sound files never crash or hang: the fuzz targets' work, run on a fixed series of
// mutated files, and music streams played from damaged files.
#include <gtest/gtest.h>

#include "../fuzz/sound_fuzz.h"
#include "platform/audio/audio.h"
#include "sound_support/wave_files.h"
#include "sslib2/stream_sound_buffer.h"

namespace {

// A fixed pseudo-random series, so every run checks the same files.
class Mutator {
public:
    explicit Mutator(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::vector<uint8_t> Mutate(std::vector<uint8_t> v) {
        static const uint32_t kInteresting[] = {0, 1, 2, 3, 4, 16, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
        int edits = 1 + Next() % 4;
        for (int e = 0; e < edits && !v.empty(); ++e) {
            size_t at = Next() % v.size();
            switch (Next() % 5) {
            case 0: v[at] ^= static_cast<uint8_t>(1u << (Next() % 8)); break;
            case 1: v[at] = static_cast<uint8_t>(Next()); break;
            case 2: v.resize(at); break;
            case 3:
                if (at + 4 <= v.size()) {
                    uint32_t x = kInteresting[Next() % 10];
                    std::memcpy(&v[at], &x, 4);
                }
                break;
            default: v.insert(v.begin() + static_cast<long>(at), static_cast<uint8_t>(Next())); break;
            }
        }
        return v;
    }

private:
    uint32_t state_;
};

std::vector<uint8_t> SeedWave() {
    sound_test::WaveLayout layout;
    layout.fmtSize = 18;
    layout.before = {{"LIST", {1, 2, 3}}};
    return sound_test::MakeWave(sound_test::Pcm(2, 44100, 16), sound_test::IndexedFrames(300), layout);
}

// Scrambling is a XOR: mutate the plain bytes, then scramble, as a damaged disk would.
std::vector<uint8_t> ScrambledMutant(Mutator& m, const std::vector<uint8_t>& plain) {
    return sound_test::Scrambled(m.Mutate(plain));
}

}  // namespace

TEST(DamagedInput, CWaveSurvivesMutatedImages) {
    Mutator m(1);
    auto seed = SeedWave();
    for (int i = 0; i < 20000; ++i) {
        auto v = m.Mutate(seed);
        sound_fuzz::ExerciseWave(v.data(), v.size());
    }
}

TEST(DamagedInput, PlainWavReaderSurvivesMutatedFiles) {
    Mutator m(2);
    auto seed = SeedWave();
    for (int i = 0; i < 3000; ++i) {
        auto v = ScrambledMutant(m, seed);
        sound_fuzz::ExercisePlainReader(v.data(), v.size());
    }
}

TEST(DamagedInput, OggReaderSurvivesMutatedStreams) {
    Mutator m(3);
    auto seed = sound_test::EncodeOgg(sound_test::Tune(20000), 2, 44100);
    for (int i = 0; i < 300; ++i) {
        auto v = ScrambledMutant(m, seed);
        sound_fuzz::ExerciseOggReader(v.data(), v.size());
    }
}

TEST(DamagedInput, MusicStreamFromDamagedFilesNeverHangs) {
    auto mixer = std::shared_ptr<platform::AudioMixer>(platform::AudioMixer::OpenNull());
    auto wave = SeedWave();
    auto ogg = sound_test::EncodeOgg(sound_test::Tune(20000), 2, 44100);
    Mutator m(4);
    std::vector<int16_t> out(44100 * 2);
    sslib2::CStreamSoundBuffer stream;
    for (int i = 0; i < 60; ++i) {
        bool isOgg = i % 2 == 1;
        auto bytes = ScrambledMutant(m, isOgg ? ogg : wave);
        sound_fuzz::MemoryFile file(bytes.data(), bytes.size());
        std::shared_ptr<sslib2::CWaveReader> reader;
        if (isOgg) {
            auto r = std::make_shared<sslib2::COggFileReader>();
            if (!r->Open(file.path())) continue;
            reader = r;
        } else {
            auto r = std::make_shared<sslib2::CPlainWavFileReader>();
            if (!r->Open(file.path())) continue;
            reader = r;
        }
        loopStartFrame = m.Next() % 400;
        loopEndFrame = m.Next() % 500;
        if (!stream.Create(mixer, reader)) continue;
        stream.Play(m.Next() % 2 == 0);
        mixer->Render(out.data(), 44100);
    }
    loopStartFrame = loopEndFrame = 0;
}
