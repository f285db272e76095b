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

// Runs a reader over a series of mutants: no promise broken, and the series reached both the
// refusal paths and the reading paths (a series the reader refused whole would test nothing).
template <typename Make, typename Exercise>
void ExpectSurvives(int count, Make make, Exercise exercise) {
    int accepted = 0;
    for (int i = 0; i < count; ++i) {
        auto v = make();
        const sound_fuzz::Verdict verdict = exercise(v.data(), v.size());
        ASSERT_EQ(verdict.broken, nullptr) << "mutant " << i << ": " << verdict.broken;
        accepted += verdict.accepted;
    }
    EXPECT_GT(accepted, count / 50) << "too few mutants were read";
    EXPECT_LT(accepted, count) << "no mutant was refused";
}

}  // namespace

TEST(DamagedInput, CWaveSurvivesMutatedImages) {
    Mutator m(1);
    auto seed = SeedWave();
    ExpectSurvives(20000, [&] { return m.Mutate(seed); }, sound_fuzz::ExerciseWave);
}

TEST(DamagedInput, PlainWavReaderSurvivesMutatedFiles) {
    Mutator m(2);
    auto seed = SeedWave();
    ExpectSurvives(3000, [&] { return ScrambledMutant(m, seed); }, sound_fuzz::ExercisePlainReader);
}

TEST(DamagedInput, OggReaderSurvivesMutatedStreams) {
    Mutator m(3);
    auto seed = sound_test::EncodeOgg(sound_test::Tune(20000), 2, 44100);
    ExpectSurvives(300, [&] { return ScrambledMutant(m, seed); }, sound_fuzz::ExerciseOggReader);
}

TEST(DamagedInput, MusicStreamFromDamagedFilesNeverHangs) {
    auto mixer = std::shared_ptr<platform::AudioMixer>(platform::AudioMixer::OpenNull());
    auto wave = SeedWave();
    auto ogg = sound_test::EncodeOgg(sound_test::Tune(20000), 2, 44100);
    Mutator m(4);
    std::vector<int16_t> out(44100 * 2);
    sslib2::CStreamSoundBuffer stream;
    int played = 0;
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
        ++played;
    }
    loopStartFrame = loopEndFrame = 0;
    // Reaching here is the point (a hang meets the test's timeout); the series must also have
    // played some damaged files, not only had them refused.
    EXPECT_GT(played, 10);
    EXPECT_LT(played, 60);
}
