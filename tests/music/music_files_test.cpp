// The built music files, read through the game's own readers: each track's ".m" and ".mx" hold
// the same music, its loop points lie inside it, and the jump from loop end back to loop start
// makes no click.  Runs in the build folder, where the content build leaves the files; skipped
// when they were not built.
#include <gtest/gtest.h>

#if __has_include("sslib2/plain_wav_file_reader.h") && __has_include("music_loop_points.h")
#define KV_HAVE_MUSIC_READERS 1
#include "music_loop_points.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

#ifdef KV_HAVE_MUSIC_READERS

constexpr const char* kFiles[4] = {"kvdata03", "kvdata04", "kvdata05", "kvdata06"};
constexpr uint32_t kRate = 44100;

bool Exists(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The whole PCM of an open reader, read in the stream's block size.
std::vector<int16_t> ReadAll(sslib2::CWaveReader& reader) {
    std::vector<int16_t> pcm;
    std::vector<int16_t> block(16384);
    for (;;) {
        uint32_t got = 0;
        if (!reader.Read(block.data(), static_cast<uint32_t>(block.size() * 2), &got)) break;
        pcm.insert(pcm.end(), block.begin(), block.begin() + got / 2);
        if (got < block.size() * 2) break;
    }
    return pcm;
}

// Largest sample-to-sample step (order 1) or second difference (order 2) of one channel
// between frames first and last.
int MaxChange(const std::vector<int16_t>& pcm, int channel, uint32_t first, uint32_t last, int order) {
    int best = 0;
    for (uint32_t i = first; i + order < last; ++i) {
        int a = pcm[2 * i + channel];
        int b = pcm[2 * (i + 1) + channel];
        int d = order == 1 ? b - a : pcm[2 * (i + 2) + channel] - 2 * b + a;
        best = std::max(best, std::abs(d));
    }
    return best;
}

std::vector<double> Envelope(const std::vector<int16_t>& pcm) {
    const size_t window = kRate / 4 * 2;
    std::vector<double> out;
    for (size_t start = 0; start + window <= pcm.size(); start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) sum += double(pcm[i]) * pcm[i];
        out.push_back(std::sqrt(sum / window) / 32768.0);
    }
    return out;
}

class MusicFiles : public ::testing::TestWithParam<int> {};

TEST_P(MusicFiles, BothFilesHoldTheSameMusicAndLoopWithoutAClick) {
    const int track = GetParam();
    const std::string m = std::string(kFiles[track]) + ".m";
    const std::string mx = std::string(kFiles[track]) + ".mx";
    if (!Exists(m) || !Exists(mx)) GTEST_SKIP() << "music files not built";

    sslib2::CPlainWavFileReader wav;
    sslib2::COggFileReader ogg;
    ASSERT_TRUE(wav.Open(m.c_str()));
    ASSERT_TRUE(ogg.Open(mx.c_str()));
    for (const platform::PcmFormat& f : {wav.GetFormat(), ogg.GetFormat()}) {
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, 2);
        EXPECT_EQ(f.framesPerSecond, kRate);
        EXPECT_EQ(f.bitsPerSample, 16);
        EXPECT_EQ(f.blockAlign, 4);
    }
    const uint32_t length = wav.GetLength();
    EXPECT_EQ(ogg.GetLength(), length);
    EXPECT_GE(length, 60 * kRate);
    EXPECT_LE(length, 150 * kRate);

    const uint32_t start = kMusicLoopPoints[track][0];
    const uint32_t end = kMusicLoopPoints[track][1];
    ASSERT_LT(0u, start);
    ASSERT_LT(start + kRate / 10, end);
    ASSERT_LE(end, length);
    EXPECT_EQ(end, length) << "the file ends at its loop end";

    const std::vector<int16_t> plain = ReadAll(wav);
    const std::vector<int16_t> vorbis = ReadAll(ogg);
    ASSERT_EQ(plain.size(), size_t(length) * 2);
    ASSERT_EQ(vorbis.size(), size_t(length) * 2);

    // The jump from end - 1 to start, against the music's own moves within 100 ms of it.
    for (const std::vector<int16_t>* pcm : {&plain, &vorbis}) {
        for (int c = 0; c < 2; ++c) {
            const uint32_t near = kRate / 10;
            int step = std::max(MaxChange(*pcm, c, end - near, end, 1),
                                MaxChange(*pcm, c, start, start + near, 1));
            int bend = std::max(MaxChange(*pcm, c, end - near, end, 2),
                                MaxChange(*pcm, c, start, start + near, 2));
            int x0 = (*pcm)[2 * (end - 2) + c], x1 = (*pcm)[2 * (end - 1) + c];
            int x2 = (*pcm)[2 * start + c], x3 = (*pcm)[2 * (start + 1) + c];
            EXPECT_LE(std::abs(x2 - x1), step) << m << " channel " << c;
            EXPECT_LE(std::max(std::abs(x2 - 2 * x1 + x0), std::abs(x3 - 2 * x2 + x1)), bend)
                << m << " channel " << c;
        }
    }

    // Same loudness envelope, quarter second by quarter second, wherever there is music.
    const std::vector<double> ea = Envelope(plain), eb = Envelope(vorbis);
    ASSERT_EQ(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i) {
        if (ea[i] < 0.003) continue;  // about -50 dBFS
        EXPECT_NEAR(20 * std::log10(ea[i]), 20 * std::log10(std::max(eb[i], 1e-9)), 1.0)
            << m << " at " << i / 4.0 << " s";
    }

    // Looping seeks both readers to the loop start: they land on the same frames as a straight
    // read.
    for (sslib2::CWaveReader* reader : {static_cast<sslib2::CWaveReader*>(&wav),
                                        static_cast<sslib2::CWaveReader*>(&ogg)}) {
        const std::vector<int16_t>& all = reader == &wav ? plain : vorbis;
        ASSERT_TRUE(reader->Seek(start));
        EXPECT_EQ(reader->Tell(), start);
        std::vector<int16_t> block(4096);
        uint32_t got = 0;
        ASSERT_TRUE(reader->Read(block.data(), uint32_t(block.size() * 2), &got));
        ASSERT_EQ(got, block.size() * 2);
        for (size_t i = 0; i < block.size(); ++i)
            ASSERT_NEAR(block[i], all[2 * size_t(start) + i], 1) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, MusicFiles, ::testing::Values(0, 1, 2, 3));

#else

TEST(MusicFiles, NeedTheGameReaders) { GTEST_SKIP() << "the music readers are not in this build"; }

#endif

}  // namespace
