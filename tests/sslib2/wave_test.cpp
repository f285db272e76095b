/*
 * Checks CWave against RIFF/WAVE images built in memory by MakeWave. An empty CWave reports no
 * format, no data and reads nothing. A good image with extra chunks before the sound still gives
 * the right format and bytes. Damaged images still load, but then give no format, or a data size
 * cut down to the bytes the image really holds.
 */
#include <gtest/gtest.h>

#include "sound_support/wave_files.h"
#include "sslib2/wave.h"

using sound_test::MakeWave;
using sound_test::Pcm;

TEST(CWave, EmptyWaveHasNothing) {
    CWave wave;
    platform::PcmFormat f;
    EXPECT_FALSE(wave.GetFormat(f));
    EXPECT_EQ(wave.GetDataSize(), 0u);
    uint8_t byte = 0;
    EXPECT_EQ(wave.ReadData(&byte, 1), 0u);
    EXPECT_FALSE(wave.LoadFromMemory(nullptr, 4));
    EXPECT_FALSE(wave.LoadFromMemory(&byte, 0));
}

TEST(CWave, ReadsFormatAndDataPastOtherChunks) {
    std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6};
    sound_test::WaveLayout layout;
    layout.fmtSize = 18;  // the extra size word some writers add
    layout.before = {{"LIST", {9, 9, 9}}, {"fact", {0, 0, 0, 0}}};
    // RIFF pads odd chunks to even length.
    auto image = MakeWave(Pcm(2, 22050, 8), pcm, layout);
    // The offset counts 12 bytes of RIFF header, 8 + 18 for the fmt chunk and 8 + 3 for LIST, so
    // the pad byte lands right after LIST's odd body.
    image.insert(image.begin() + 12 + 8 + 18 + 8 + 3, 0);
    // The RIFF size word excludes its own 8 bytes of id and size, and it must grow by the inserted
    // byte.
    uint32_t riff = static_cast<uint32_t>(image.size() - 8);
    std::memcpy(&image[4], &riff, 4);

    CWave wave;
    ASSERT_TRUE(wave.LoadFromMemory(image.data(), static_cast<uint32_t>(image.size())));
    platform::PcmFormat f;
    ASSERT_TRUE(wave.GetFormat(f));
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.framesPerSecond, 22050u);
    // A block of 2 channels at 8 bits is 2 bytes.
    EXPECT_EQ(f.blockAlign, 2);
    EXPECT_EQ(f.bitsPerSample, 8);
    EXPECT_EQ(wave.GetDataSize(), 6u);
    uint8_t out[8] = {};
    EXPECT_EQ(wave.ReadData(out, 4), 4u);
    EXPECT_EQ(out[3], 4);
    // After the earlier read of 4, this still returns all 6 bytes: reads are clamped to the data
    // but do not use it up.
    EXPECT_EQ(wave.ReadData(out, 100), 6u);
    std::unique_ptr<uint8_t[]> whole;
    EXPECT_EQ(wave.ReadData(whole), 6u);
    EXPECT_EQ(whole[5], 6);
}

TEST(CWave, DamagedImagesGiveEmptyResults) {
    auto good = MakeWave(Pcm(1, 44100, 16), {1, 2, 3, 4});
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool format;
        uint32_t dataSize;
    };
    auto notRiff = good;
    notRiff[0] = 'X';
    auto notWave = good;
    notWave[8] = 'X';
    auto bigData = good;  // declares more sound than the image holds
    uint32_t huge = 0xFFFFFFF0u;
    // In this 44-byte image the data size word sits at 40 (12 + 8 + 16 + 4 for "data"). The
    // expected size of 4 shows the size is cut to what is present.
    std::memcpy(&bigData[40], &huge, 4);
    auto shortFmt = good;  // 'fmt ' of 4 bytes: no complete record
    uint32_t four = 4;
    // Offset 16 is the fmt chunk's size word.
    std::memcpy(&shortFmt[16], &four, 4);
    // 30 bytes ends inside the fmt record, which runs from byte 20 to byte 36.
    auto cut = std::vector<uint8_t>(good.begin(), good.begin() + 30);
    Case cases[] = {
        {"not RIFF", notRiff, false, 0},   {"not WAVE", notWave, false, 0}, {"data too big", bigData, true, 4},
        {"short fmt", shortFmt, false, 0}, {"cut short", cut, false, 0},
    };
    for (const Case& c : cases) {
        CWave wave;
        // Loading succeeds even here; only the queries reveal the damage.
        ASSERT_TRUE(wave.LoadFromMemory(c.image.data(), static_cast<uint32_t>(c.image.size())));
        platform::PcmFormat f;
        EXPECT_EQ(wave.GetFormat(f), c.format) << c.what;
        EXPECT_EQ(wave.GetDataSize(), c.dataSize) << c.what;
    }
}
