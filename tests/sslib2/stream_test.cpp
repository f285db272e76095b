/*
 * Exercises CStreamSoundBuffer, which plays a CWaveReader through an AudioMixer from a ring of
 * sixteen blocks that a service thread refills. Most tests pull output from the null mixer with
 * Render and feed MemoryReader with IndexedFrames. That way every rendered frame can be checked
 * against the source frame it must come from, or against silence. The tests cover ring sizing,
 * one-shot endings, 8-bit padding, whole-file and loop-point looping, restarting, re-creating,
 * failed creation, and cut WAVE and Ogg files. The last test uses a real or dummy device so the
 * mixing, game and service threads run at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/audio/audio.h"
#include "sound_support/wave_files.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"
#include "sslib2/stream_sound_buffer.h"

using sound_test::IndexOfFrame;
using sound_test::Pcm;
using sslib2::CStreamSoundBuffer;

namespace {

// PCM from memory, so that every format and length is easy to make.
class MemoryReader : public sslib2::CWaveReader {
public:
    // Takes pcm by value and moves it in, so each reader owns its bytes. position_ is a byte
    // offset, while Seek and Tell work in frames.
    MemoryReader(const platform::PcmFormat& format, std::vector<uint8_t> pcm) : format_(format), pcm_(std::move(pcm)) {}
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) override {
        // Clamps to the bytes left, so a read at the end copies 0 bytes; the return value reflects
        // only whether the reader is open.
        uint32_t n = std::min<uint32_t>(bytes, static_cast<uint32_t>(pcm_.size()) - position_);
        std::memcpy(destination, pcm_.data() + position_, n);
        position_ += n;
        *bytesRead = n;
        return open_;
    }
    bool Seek(uint32_t frame) override {
        // Widened to 64 bits before comparing. Seeking to the end itself is allowed; anything
        // beyond is refused with the position unchanged.
        if (uint64_t{frame} * format_.blockAlign > pcm_.size()) return false;
        position_ = frame * format_.blockAlign;
        return true;
    }
    // A byte position inside a frame is truncated down to that frame's index.
    uint32_t Tell() const override { return position_ / format_.blockAlign; }
    bool IsEof() const override { return position_ == pcm_.size(); }
    platform::PcmFormat GetFormat() const override { return format_; }
    uint32_t GetLength() const override { return static_cast<uint32_t>(pcm_.size() / format_.blockAlign); }

private:
    platform::PcmFormat format_;
    std::vector<uint8_t> pcm_;
    uint32_t position_ = 0;
    bool open_ = true;
};

// 8269 frames: one ring block of the 44100 Hz 16-bit stereo format that Indexed produces.
constexpr uint32_t kBlockFrames = 33076 / 4;  // 44100 Hz 16-bit stereo

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { mixer_ = platform::AudioMixer::OpenNull(); }
    // loopStartFrame and loopEndFrame are globals the stream reads, so values set by one test must
    // not reach the next.
    void TearDown() override { loopStartFrame = loopEndFrame = 0; }

    std::shared_ptr<MemoryReader> Indexed(uint32_t frames) {
        return std::make_shared<MemoryReader>(Pcm(2, 44100, 16), sound_test::IndexedFrames(frames));
    }
    // Output is interleaved 16-bit stereo, two samples per frame, even for mono sources; each call
    // carries on from where the previous one stopped.
    std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        mixer_->Render(out.data(), frames);
        return out;
    }
    // Checks every frame of `out` against expected(i) (its index in the sound, or -1 for silence).
    template <typename Expected>
    void ExpectFrames(const std::vector<int16_t>& out, uint32_t first, Expected expected) {
        // want is 64-bit so −1 can mean silence beside any uint32_t index. ASSERT leaves the
        // helper at the first wrong frame instead of reporting thousands.
        for (uint32_t i = 0; i < out.size() / 2; ++i) {
            int64_t want = expected(first + i);
            if (want < 0) {
                ASSERT_TRUE(out[2 * i] == 0 && out[2 * i + 1] == 0) << "frame " << first + i << " not silent";
            } else {
                ASSERT_EQ(IndexOfFrame(&out[2 * i]), want) << "frame " << first + i;
            }
        }
    }

    std::shared_ptr<platform::AudioMixer> mixer_;
};

}  // namespace

TEST_F(StreamTest, RingIsSixteenBlocksOfThreeSixteenthsOfASecond) {
    struct Case {
        platform::PcmFormat format;
        uint32_t block;
    } cases[] = {
        {Pcm(2, 44100, 16), 33076},  // 33075 rounded up to whole frames
        {Pcm(2, 22050, 16), 16540},
        {Pcm(1, 22050, 8), 4134},
        {Pcm(1, 48000, 16), 18000},
    };
    // The expected sizes are bytesPerSecond × 3 / 16 with integer division, rounded up to whole
    // frames. For example, 176400 × 3 / 16 = 33075 becomes 33076, and 88200 × 3 / 16 = 16537
    // becomes 16540. 22050 × 3 / 16 = 4134 is already whole for 1-byte frames, and 96000 × 3 / 16
    // = 18000 exactly.
    for (const Case& c : cases) {
        CStreamSoundBuffer stream;
        // A 64-byte sound is enough, because the sizes depend only on the format.
        ASSERT_TRUE(stream.Create(mixer_, std::make_shared<MemoryReader>(c.format, std::vector<uint8_t>(64))));
        EXPECT_EQ(stream.blockSize(), c.block) << c.format.framesPerSecond;
        EXPECT_EQ(stream.ringSize(), 16 * c.block);
    }
    CStreamSoundBuffer stream;
    // Create without a mixer fails, and a stream never created cannot be played.
    EXPECT_FALSE(stream.Create(nullptr, Indexed(10)));
    EXPECT_FALSE(stream.Play(false));
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(StreamTest, ShortSoundPlaysOnceEndsInSilenceAndStopsByItself) {
    CStreamSoundBuffer stream;
    // 20000 frames is two blocks (16538 frames) plus 3462, so the sound ends inside the third
    // block.
    ASSERT_TRUE(stream.Create(mixer_, Indexed(20000)));  // two and a half blocks
    ASSERT_TRUE(stream.Play(false));
    // 3 × 8269 − 1 = 24806 frames leaves the third block's last frame unheard, so the stream still
    // counts as playing.
    auto out = Render(3 * kBlockFrames - 1);
    ExpectFrames(out, 0, [](uint32_t i) -> int64_t { return i < 20000 ? int64_t{i} : -1; });
    EXPECT_TRUE(stream.IsPlaying());
    Render(1);  // the last block with sound has now been heard
    EXPECT_FALSE(stream.IsPlaying());
    out = Render(kBlockFrames);
    ExpectFrames(out, 0, [](uint32_t) { return -1; });
}

TEST_F(StreamTest, EightBitSoundIsPaddedWithItsOwnSilence) {
    CStreamSoundBuffer stream;
    // 0xC0 is 64 above the unsigned 8-bit midpoint 0x80 and is expected to come out as 64 << 8 =
    // 0x4000. Frames after the sound must render as 0, so the padding has to be that midpoint
    // rather than zero bytes.
    std::vector<uint8_t> pcm(1000, 0xC0);
    ASSERT_TRUE(stream.Create(mixer_, std::make_shared<MemoryReader>(Pcm(1, 44100, 8), pcm)));
    ASSERT_TRUE(stream.Play(false));
    auto out = Render(3000);
    // out[2 * 999] is the left sample of the last frame with sound.
    EXPECT_EQ(out[2 * 999], 0x4000);
    for (uint32_t i = 1000; i < 3000; ++i) ASSERT_EQ(out[2 * i], 0) << i;
}

TEST_F(StreamTest, WholeSoundLoopsWithoutGapOrRepeatedFrame) {
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, Indexed(30000)));
    ASSERT_TRUE(stream.Play(true));
    // 200000 frames cover the 30000-frame sound six and two-thirds times, so the wrap falls at
    // different points within a block.
    auto out = Render(200000);
    ExpectFrames(out, 0, [](uint32_t i) -> int64_t { return i % 30000; });
    EXPECT_TRUE(stream.IsPlaying());
}

TEST_F(StreamTest, LoopsBetweenLoopPointsFrameByFrameAcrossManyRefills) {
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, Indexed(200000)));
    // These odd loop points keep the loop edges off block boundaries; the loop spans 180007 −
    // 50001 = 130006 frames.
    loopStartFrame = 50001;
    loopEndFrame = 180007;
    ASSERT_TRUE(stream.Play(true));
    // From the loop end on, frame i plays 50001 + (i − 180007) mod 130006: frames 180007 and
    // 310013 both play 50001.
    auto expected = [](uint32_t i) -> int64_t { return i < 180007 ? i : 50001 + (i - 180007) % 130006; };
    // Rendering 700000 frames in 70000-frame pieces spans about four trips round the loop and many
    // ring refills.
    for (uint32_t first = 0; first < 700000; first += 70000) ExpectFrames(Render(70000), first, expected);
}

TEST_F(StreamTest, LoopStartNotBeforeLoopEndPlaysSilenceForEver) {
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, Indexed(100000)));
    loopStartFrame = 40000;
    // A loop start after the loop end leaves nothing to loop. After frame 30000 the stream plays
    // silence but still counts as playing.
    loopEndFrame = 30000;
    ASSERT_TRUE(stream.Play(true));
    auto out = Render(400000);
    ExpectFrames(out, 0, [](uint32_t i) -> int64_t { return i < 30000 ? int64_t{i} : -1; });
    EXPECT_TRUE(stream.IsPlaying());
}

TEST_F(StreamTest, PlayAgainRestartsFromTheFirstFrame) {
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, Indexed(100000)));
    ASSERT_TRUE(stream.Play(true));
    Render(50000);
    // Play on a playing stream rewinds it, so the next output starts at index 0, not 50000.
    ASSERT_TRUE(stream.Play(true));
    ExpectFrames(Render(60000), 0, [](uint32_t i) -> int64_t { return i; });
    // After Stop, the next rendered frames are silent.
    ASSERT_TRUE(stream.Stop());
    EXPECT_FALSE(stream.IsPlaying());
    ExpectFrames(Render(100), 0, [](uint32_t) { return -1; });
}

TEST_F(StreamTest, SecondCreateLeavesExactlyOneServiceThread) {
    // RunningServiceThreads is a process-wide count, so the test compares against the value at the
    // start rather than 0.
    const int before = CStreamSoundBuffer::RunningServiceThreads();
    {
        CStreamSoundBuffer stream;
        ASSERT_TRUE(stream.Create(mixer_, Indexed(100000)));
        ASSERT_TRUE(stream.Play(true));
        Render(30000);
        EXPECT_EQ(CStreamSoundBuffer::RunningServiceThreads(), before + 1);
        // Create on a live stream replaces its sound. Service threads and mixer buffers stay at
        // one each, and the new sound waits for Play.
        ASSERT_TRUE(stream.Create(mixer_, Indexed(50000)));
        EXPECT_EQ(CStreamSoundBuffer::RunningServiceThreads(), before + 1);
        EXPECT_EQ(mixer_->BufferCount(), 1u);
        EXPECT_FALSE(stream.IsPlaying());  // set up, not started
        ASSERT_TRUE(stream.Play(true));
        ExpectFrames(Render(120000), 0, [](uint32_t i) -> int64_t { return i % 50000; });
        // The volume set here reads back unchanged from GetVolume.
        ASSERT_TRUE(stream.SetVolume(-1200));
        int32_t volume = 0;
        ASSERT_TRUE(stream.GetVolume(&volume));
        EXPECT_EQ(volume, -1200);
    }
    // Destroying the stream must end its thread and release its mixer buffer.
    EXPECT_EQ(CStreamSoundBuffer::RunningServiceThreads(), before);
    EXPECT_EQ(mixer_->BufferCount(), 0u);
}

TEST_F(StreamTest, FailedCreateLeavesTheStreamAsItWas) {
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, Indexed(100000)));
    ASSERT_TRUE(stream.Play(true));
    Render(1000);
    platform::PcmFormat bad = Pcm(2, 44100, 16);
    // Create refuses formatTag 2. The stream keeps its old reader and plays on from frame 1000
    // without a gap.
    bad.formatTag = 2;
    EXPECT_FALSE(stream.Create(mixer_, std::make_shared<MemoryReader>(bad, std::vector<uint8_t>(64))));
    EXPECT_TRUE(stream.IsPlaying());
    ExpectFrames(Render(1000), 1000, [](uint32_t i) -> int64_t { return i; });
}

TEST_F(StreamTest, CutWaveFilePlayedOnceStillStops) {
    sound_test::ScratchDir dir;
    auto image = sound_test::MakeWave(Pcm(2, 44100, 16), sound_test::IndexedFrames(20000));
    image.resize(image.size() - 10000 * 4);  // declares 20000 frames, holds 10000
    sound_test::WriteFile(dir / "cut.m", sound_test::Scrambled(image));
    auto reader = std::make_shared<sslib2::CPlainWavFileReader>();
    ASSERT_TRUE(reader->Open((dir / "cut.m").c_str()));
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, reader));
    ASSERT_TRUE(stream.Play(false));
    // Two blocks (16538 frames) run past the 10000 frames that exist. The reader's early end must
    // stop the stream rather than wait for the declared 20000.
    ExpectFrames(Render(2 * kBlockFrames), 0, [](uint32_t i) -> int64_t { return i < 10000 ? int64_t{i} : -1; });
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(StreamTest, LoopStartPastTheRealEndOfACutFileGivesSilenceNotAHang) {
    sound_test::ScratchDir dir;
    auto image = sound_test::MakeWave(Pcm(2, 44100, 16), sound_test::IndexedFrames(100000));
    // 44 bytes is the default header, so 20000 whole frames remain of the 100000 declared.
    image.resize(44 + 20000 * 4);
    sound_test::WriteFile(dir / "cut.m", sound_test::Scrambled(image));
    auto reader = std::make_shared<sslib2::CPlainWavFileReader>();
    ASSERT_TRUE(reader->Open((dir / "cut.m").c_str()));
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, reader));
    // Both loop points lie past the frames that exist. The stream must play the 20000 real frames
    // and then silence, without reading forever.
    loopStartFrame = 50000;
    loopEndFrame = 90000;
    ASSERT_TRUE(stream.Play(true));
    ExpectFrames(Render(300000), 0, [](uint32_t i) -> int64_t { return i < 20000 ? int64_t{i} : -1; });
}

TEST_F(StreamTest, TruncatedOggLoopsBackWhenItsEndFlagSaysSo) {
    sound_test::ScratchDir dir;
    auto ogg = sound_test::EncodeOgg(sound_test::Tune(200000), 2, 44100);
    // With half the stream kept, GetLength reports what the cut file can decode, and the loop back
    // to the start must happen there.
    ogg.resize(ogg.size() / 2);
    sound_test::WriteFile(dir / "cut.mx", sound_test::Scrambled(ogg));
    auto reader = std::make_shared<sslib2::COggFileReader>();
    ASSERT_TRUE(reader->Open((dir / "cut.mx").c_str()));
    const uint32_t length = reader->GetLength();
    CStreamSoundBuffer stream;
    ASSERT_TRUE(stream.Create(mixer_, reader));
    ASSERT_TRUE(stream.Play(true));
    auto first = Render(20000);
    // Renders up to exactly the reader's length, so the next 20000 frames are the start of the
    // second pass.
    Render(length - 20000);
    // The second time round starts again from the first frame.
    auto again = Render(20000);
    int differing = 0;
    // Lossy decoding allows small differences: a sample counts only if it differs by more than 2,
    // and fewer than 200 of the 40000 samples may.
    for (size_t i = 0; i < first.size(); ++i) differing += std::abs(first[i] - again[i]) > 2;
    EXPECT_LT(differing, 200);
    EXPECT_TRUE(stream.IsPlaying());
}

// The sound card's thread mixes while the game thread plays effects and restarts the music and
// the service thread refills: nothing here may race (this is the test to run under TSan).
TEST(StreamOnDevice, GameMixerAndServiceThreadsShareTheStream) {
    // Passing 0 as the last argument keeps any SDL_AUDIODRIVER already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
    std::shared_ptr<platform::AudioMixer> device = platform::AudioMixer::OpenDevice();
    if (!device) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    sound_test::ScratchDir dir;
    sound_test::WriteFile(dir / "a.mx",
                          sound_test::Scrambled(sound_test::EncodeOgg(sound_test::Tune(30000), 2, 44100)));
    sound_test::WriteFile(dir / "b.m", sound_test::Scrambled(sound_test::MakeWave(
                                           Pcm(2, 44100, 16), sound_test::IndexedFrames(20000))));
    // Eight mono effect buffers of 4000 bytes each, filled with a constant so they mix as
    // non-silent sound.
    std::vector<std::unique_ptr<platform::AudioBuffer>> effects(8);
    for (auto& e : effects) {
        ASSERT_EQ(device->CreateBuffer(Pcm(1, 22050, 16), 4000, e), platform::kAudioOk);
        uint8_t* region;
        ASSERT_TRUE(e->Lock(0, 4000, &region));
        std::memset(region, 0x11, 4000);
        e->Unlock();
    }
    CStreamSoundBuffer stream;
    // The six rounds alternate the Ogg and WAVE files, and each Create replaces the previous
    // reader while the device thread is mixing.
    for (int round = 0; round < 6; ++round) {
        std::shared_ptr<sslib2::CWaveReader> reader;
        if (round % 2 == 0) {
            auto ogg = std::make_shared<sslib2::COggFileReader>();
            ASSERT_TRUE(ogg->Open((dir / "a.mx").c_str()));
            reader = ogg;
        } else {
            auto wav = std::make_shared<sslib2::CPlainWavFileReader>();
            ASSERT_TRUE(wav->Open((dir / "b.m").c_str()));
            reader = wav;
        }
        ASSERT_TRUE(stream.Create(device, reader));
        ASSERT_TRUE(stream.Play(true));
        // Each pass restarts one effect and lowers the volume from 0 down to −900. The 5 ms sleep
        // lets the mixing and service threads run in between.
        for (int frame = 0; frame < 10; ++frame) {
            auto& e = effects[frame % effects.size()];
            e->Stop();
            e->SetPosition(0);
            e->Play(false);
            stream.SetVolume(-100 * frame);
            stream.IsPlaying();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    stream.Stop();
}
