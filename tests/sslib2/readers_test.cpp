/*
 * Checks the two file readers against files written scrambled into a scratch folder.
 * CPlainWavFileReader reads WAVE images built by MakeWave, and COggFileReader reads streams from
 * EncodeOgg, compared with libvorbisfile's own decode of the unscrambled copy. The tests open,
 * read through ReadAll in fixed-size pieces, seek, and check Tell, IsEof and GetLength; they also
 * feed files the readers must refuse. The loop-point getters are driven through the globals
 * loopStartFrame and loopEndFrame, and FileExists is checked on names, a folder and wildcard
 * patterns.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "sound_support/wave_files.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"

using sound_test::MakeWave;
using sound_test::Pcm;
using sound_test::Scrambled;
using sound_test::WriteFile;
using sslib2::COggFileReader;
using sslib2::CPlainWavFileReader;

namespace {

// The readers open only scrambled files, so every image is scrambled on its way to disk.
std::string WriteScrambledWave(const sound_test::ScratchDir& dir, const std::string& name,
                               const std::vector<uint8_t>& image) {
    std::string path = dir / name;
    WriteFile(path, Scrambled(image));
    return path;
}

// Reads chunk bytes at a time until Read fails or delivers nothing, and returns the pieces joined.
// The result is compared byte for byte, so any gap or repeat between reads shows up.
std::vector<uint8_t> ReadAll(sslib2::CWaveReader& reader, uint32_t chunk = 10000) {
    std::vector<uint8_t> all, buffer(chunk);
    for (;;) {
        uint32_t got = 0;
        if (!reader.Read(buffer.data(), chunk, &got) || got == 0) break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + got);
    }
    return all;
}

}  // namespace

TEST(CPlainWavFileReader, ReadsScrambledWaveWithLongerFmtAndExtraChunks) {
    sound_test::ScratchDir dir;
    sound_test::WaveLayout layout;
    // fmtSize 20 declares four bytes past the 16 the format fields fill; the reader has to skip
    // them to find the next chunk.
    layout.fmtSize = 20;
    layout.before = {{"LIST", {1, 2, 3}}};  // odd size, not padded: the walk must not round up
    auto pcm = sound_test::IndexedFrames(500);
    auto path = WriteScrambledWave(dir, "a.m", MakeWave(Pcm(2, 44100, 16), pcm, layout));

    CPlainWavFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.GetFormat().channels, 2);
    EXPECT_EQ(reader.GetLength(), 500u);
    // 333 is not a multiple of the 4-byte frame, so most reads end inside a frame and the next
    // read must carry on from that byte.
    EXPECT_EQ(ReadAll(reader, 333), pcm);
    EXPECT_TRUE(reader.IsEof());
    EXPECT_EQ(reader.Tell(), 500u);
    // After Close the reader reports neither open nor at its end.
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.IsEof());
}

TEST(CPlainWavFileReader, RefusesWhatIsNotAScrambledPcmWave) {
    sound_test::ScratchDir dir;
    // good is a one-frame mono 16-bit image, and each bad case changes one field at its fixed
    // offset. Offset 20 is formatTag, 32 is the low byte of blockAlign (2 here, so blockAlign
    // becomes 0), and 36 is the 'data' id.
    auto good = MakeWave(Pcm(1, 44100, 16), {0, 0, 0, 0});
    auto compressed = good;
    compressed[20] = 2;
    auto noData = MakeWave(Pcm(1, 44100, 16), {});
    std::memcpy(&noData[36], "junk", 4);
    auto zeroAlign = good;
    zeroAlign[32] = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"unscrambled", Scrambled(good)},  // scrambling twice gives back the plain file
        {"format tag 2", compressed},
        {"no data chunk", noData},
        {"frame of 0 bytes", zeroAlign},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"empty", {}},
    };
    // Every case reuses one path, overwriting it and using a fresh reader, so nothing carries over
    // between cases.
    for (const Case& c : cases) {
        std::string path = dir / "bad.m";
        WriteFile(path, Scrambled(c.bytes));
        CPlainWavFileReader reader;
        EXPECT_FALSE(reader.Open(path.c_str())) << c.what;
        EXPECT_FALSE(reader.IsOpen()) << c.what;
    }
    CPlainWavFileReader reader;
    // A failed open must leave Read refusing and setting the count to 0, replacing the 7 stored
    // beforehand.
    EXPECT_FALSE(reader.Open((dir / "missing.m").c_str()));
    uint32_t got = 7;
    uint8_t byte;
    EXPECT_FALSE(reader.Read(&byte, 1, &got));
    EXPECT_EQ(got, 0u);
}

TEST(CPlainWavFileReader, SeeksUpToExactlyTheEnd) {
    sound_test::ScratchDir dir;
    auto path = WriteScrambledWave(dir, "s.m", MakeWave(Pcm(2, 44100, 16), sound_test::IndexedFrames(100)));
    CPlainWavFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    // Frame 40 starts at byte 160 of the data. Decoding its 4 bytes with IndexOfFrame shows the
    // seek landed on that frame.
    ASSERT_TRUE(reader.Seek(40));
    EXPECT_EQ(reader.Tell(), 40u);
    uint8_t frame[4];
    uint32_t got = 0;
    ASSERT_TRUE(reader.Read(frame, 4, &got));
    EXPECT_EQ(sound_test::IndexOfFrame(reinterpret_cast<int16_t*>(frame)), 40u);
    // Seeking to the length itself is allowed and lands at the end. One frame past is refused and
    // leaves the position at 100.
    EXPECT_TRUE(reader.Seek(100));
    EXPECT_TRUE(reader.IsEof());
    EXPECT_EQ(reader.Tell(), 100u);
    EXPECT_FALSE(reader.Seek(101));
    EXPECT_EQ(reader.Tell(), 100u);
}

TEST(CPlainWavFileReader, FileCutShortEndsTheSoundWhereItsBytesEnd) {
    sound_test::ScratchDir dir;
    auto image = MakeWave(Pcm(2, 44100, 16), sound_test::IndexedFrames(100));
    // Dropping 40 bytes removes 10 whole frames of the 100. The header still declares 100, but
    // only 90 × 4 = 360 bytes can be read.
    image.resize(image.size() - 40);
    auto path = WriteScrambledWave(dir, "cut.m", image);
    CPlainWavFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetLength(), 100u);  // as declared
    EXPECT_EQ(ReadAll(reader).size(), 90u * 4);
    EXPECT_TRUE(reader.IsEof());
}

TEST(CWaveReader, LoopPointsAndLengthClass) {
    sound_test::ScratchDir dir;
    struct Case {
        uint32_t frames;
        bool isLong;
    } cases[] = {{132300, false}, {132301, true}};
    for (const Case& c : cases) {
        // Only the header matters: the data size says how long the sound is.
        sound_test::WaveLayout layout;
        // Size in bytes for 4-byte stereo frames: 132301 × 4 = 529204. No PCM follows, and the
        // reader must take the length from this field alone.
        layout.dataSizeOverride = static_cast<int64_t>(c.frames) * 4;
        auto path = WriteScrambledWave(dir, "len.m", MakeWave(Pcm(2, 44100, 16), {}, layout));
        CPlainWavFileReader reader;
        ASSERT_TRUE(reader.Open(path.c_str()));
        EXPECT_EQ(reader.GetLength(), c.frames);
        EXPECT_EQ(reader.IsLong(), c.isLong) << c.frames;
        // With both loop globals at 0, the loop end reported is the whole length. With 10 and 20
        // set, the getters return those values as they are; the test puts the globals back to 0
        // afterwards.
        loopStartFrame = 0;
        loopEndFrame = 0;
        EXPECT_EQ(reader.GetLoopEnd(), c.frames);
        loopStartFrame = 10;
        loopEndFrame = 20;
        EXPECT_EQ(reader.GetLoopStart(), 10u);
        EXPECT_EQ(reader.GetLoopEnd(), 20u);
        EXPECT_EQ(reader.GetLoopCount(), 0);
        loopStartFrame = loopEndFrame = 0;
    }
}

class OggReader : public ::testing::Test {
protected:
    void SetUp() override {
        samples_ = sound_test::Tune(30000);
        plain_ = sound_test::EncodeOgg(samples_, 2, 44100);
        WriteFile(dir_ / "plain.ogg", plain_);
        WriteFile(dir_ / "music.mx", Scrambled(plain_));
    }

    // The same file decoded by libvorbisfile from the plain copy, through its own stdio path.
    std::vector<uint8_t> Reference() {
        // ov_fopen reads the plain copy directly, so the reference does not depend on the
        // descrambling path under test.
        OggVorbis_File vf;
        EXPECT_EQ(ov_fopen((dir_ / "plain.ogg").c_str(), &vf), 0);
        std::vector<uint8_t> all(4096);
        std::vector<uint8_t> out;
        // ov_read with bigendian 0, word size 2 and signed 1 yields little-endian signed 16-bit
        // samples, the layout the reader's output is compared against.
        int bitstream = 0;
        long n;
        while ((n = ov_read(&vf, reinterpret_cast<char*>(all.data()), 4096, 0, 2, 1, &bitstream)) > 0)
            out.insert(out.end(), all.begin(), all.begin() + n);
        ov_clear(&vf);
        return out;
    }

    sound_test::ScratchDir dir_;
    std::vector<int16_t> samples_;
    std::vector<uint8_t> plain_;
};

TEST_F(OggReader, DecodesTheScrambledStreamAsLibvorbisfileDoes) {
    COggFileReader reader;
    ASSERT_TRUE(reader.Open((dir_ / "music.mx").c_str()));
    platform::PcmFormat f = reader.GetFormat();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.framesPerSecond, 44100u);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bytesPerSecond, 176400u);
    // 30000 is the frame count given to Tune, so the reader must report the exact decoded length.
    EXPECT_EQ(reader.GetLength(), 30000u);
    auto reference = Reference();
    // 33076 bytes is the block size the stream tests expect for 44100 Hz 16-bit stereo.
    EXPECT_EQ(ReadAll(reader, 33076), reference);
    EXPECT_TRUE(reader.IsEof());
    // A second Open on a reader that is already open is refused.
    EXPECT_FALSE(reader.Open((dir_ / "music.mx").c_str())) << "must be closed first";
}

TEST_F(OggReader, SeeksSampleExactlyAndClearsTheEndFlag) {
    COggFileReader reader;
    ASSERT_TRUE(reader.Open((dir_ / "music.mx").c_str()));
    auto reference = Reference();
    // Reading to the end first shows that Seek clears the end flag as well as moving the position.
    ReadAll(reader);
    ASSERT_TRUE(reader.IsEof());
    ASSERT_TRUE(reader.Seek(12345));
    EXPECT_FALSE(reader.IsEof());
    EXPECT_EQ(reader.Tell(), 12345u);
    std::vector<uint8_t> tail = ReadAll(reader, 4000);
    // Frame 12345 starts at byte 12345 × 4 = 49380 of the reference, so the tail must match
    // exactly from there.
    EXPECT_EQ(tail, std::vector<uint8_t>(reference.begin() + 12345 * 4, reference.end()));
    EXPECT_TRUE(reader.Seek(30000));
    EXPECT_FALSE(reader.Seek(30001));
}

TEST_F(OggReader, RefusesOtherFilesAndCanOpenAgainAfterwards) {
    COggFileReader reader;
    WriteFile(dir_ / "unscrambled.mx", plain_);
    WriteFile(dir_ / "wave.mx", Scrambled(MakeWave(Pcm(1, 44100, 16), {0, 0})));
    WriteFile(dir_ / "empty.mx", {});
    // After each refusal the reader is closed, Read fails and Tell stays 0. The final successful
    // Open shows a refusal leaves nothing that blocks the next attempt.
    for (const char* name : {"unscrambled.mx", "wave.mx", "empty.mx", "missing.mx"}) {
        EXPECT_FALSE(reader.Open((dir_ / name).c_str())) << name;
        EXPECT_FALSE(reader.IsOpen());
        uint32_t got = 1;
        uint8_t byte;
        EXPECT_FALSE(reader.Read(&byte, 1, &got));
        EXPECT_EQ(reader.Tell(), 0u);
    }
    EXPECT_TRUE(reader.Open((dir_ / "music.mx").c_str()));
}

TEST_F(OggReader, TruncatedStreamEndsWhereTheDecodableSoundEnds) {
    // Long enough to span many pages, so that a cut leaves whole pages before it.
    auto longer = sound_test::EncodeOgg(sound_test::Tune(200000), 2, 44100);
    // Keeps the first two thirds of the bytes, so the stream's own end is lost and the length must
    // come from what can still be decoded.
    auto cut = Scrambled(std::vector<uint8_t>(longer.begin(), longer.begin() + longer.size() * 2 / 3));
    WriteFile(dir_ / "cut.mx", cut);
    COggFileReader reader;
    ASSERT_TRUE(reader.Open((dir_ / "cut.mx").c_str()));
    EXPECT_LT(reader.GetLength(), 200000u);
    auto all = ReadAll(reader);
    EXPECT_TRUE(reader.IsEof());
    EXPECT_GT(all.size(), 0u);
    // Allows up to 4096 frames beyond the reported length, that is length × 4 + 16384 bytes.
    EXPECT_LE(all.size(), static_cast<size_t>(reader.GetLength()) * 4 + 4096 * 4);
}

TEST(FileExists, NamesAndPatterns) {
    sound_test::ScratchDir dir;
    sound_test::WriteFile(dir / "kvdata03.mx", {1});
    EXPECT_TRUE(FileExists((dir / "kvdata03.mx").c_str()));
    EXPECT_FALSE(FileExists((dir / "kvdata03.m").c_str()));
    EXPECT_FALSE(FileExists(dir.path().c_str()));  // a folder is not a file
    // ? matches the single character 3. *.m finds nothing because the only file ends in .mx.
    EXPECT_TRUE(FileExists((dir / "kvdata0?.mx").c_str()));
    EXPECT_FALSE(FileExists((dir / "*.m").c_str()));
    EXPECT_FALSE(FileExists(nullptr));
}
