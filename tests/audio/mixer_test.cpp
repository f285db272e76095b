/*
 * Tests the null mixer from AudioMixer::OpenNull, which the test drives by calling Render or
 * RenderFor itself. Buffers get a PCM format and byte size from CreateBuffer, are filled through
 * Lock and Unlock, and are started with Play. Render then adds the playing buffers into
 * interleaved stereo 16-bit frames. The sound_test helpers put a number into each frame, so a test
 * can read back which source frame landed where. GetPosition and SetPosition count bytes: four
 * bytes per stereo 16-bit frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/notification_event.h"
#include "sound_support/wave_files.h"

using platform::AudioBuffer;
using platform::AudioMixer;
using platform::PcmFormat;
using sound_test::Pcm;

namespace {

// Sizes the buffer to exactly pcm.size() and fills it through one Lock from offset 0 over the
// whole buffer.
std::unique_ptr<AudioBuffer> MakeBuffer(AudioMixer& mixer, const PcmFormat& f, const std::vector<uint8_t>& pcm) {
    std::unique_ptr<AudioBuffer> b;
    EXPECT_EQ(mixer.CreateBuffer(f, static_cast<uint32_t>(pcm.size()), b), platform::kAudioOk);
    uint8_t* region = nullptr;
    EXPECT_TRUE(b->Lock(0, static_cast<uint32_t>(pcm.size()), &region));
    std::memcpy(region, pcm.data(), pcm.size());
    b->Unlock();
    return b;
}

// Each frame takes two samples: out[2*i] is the left and out[2*i+1] the right sample of frame i.
std::vector<int16_t> Render(AudioMixer& mixer, uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    mixer.Render(out.data(), frames);
    return out;
}

}  // namespace

TEST(AudioMixer, OneShotPlaysEveryFrameOnceThenStopsInSilence) {
    auto mixer = AudioMixer::OpenNull();
    auto b = MakeBuffer(*mixer, Pcm(2, 44100, 16), sound_test::IndexedFrames(1000, 1));
    ASSERT_TRUE(b->Play(false));
    auto out = Render(*mixer, 1500);
    // The frames are numbered from 1, so a silent frame cannot pass for the first one.
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(sound_test::IndexOfFrame(&out[2 * i]), i + 1) << i;
    // These indices count samples, not frames: 2000 to 2999 are frames 1000 to 1499, the 500
    // frames rendered past the end.
    for (uint32_t i = 2000; i < 3000; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(b->GetStatus() & platform::kAudioStatusPlaying, 0u);
}

TEST(AudioMixer, LoopingBufferWrapsWithoutGapOrRepeat) {
    auto mixer = AudioMixer::OpenNull();
    auto b = MakeBuffer(*mixer, Pcm(2, 44100, 16), sound_test::IndexedFrames(777));
    ASSERT_TRUE(b->Play(true));
    auto out = Render(*mixer, 777 * 3 + 5);
    // 777 × 3 + 5 frames are three full loops plus five frames. Frame i must read i % 777, so a
    // dropped or repeated frame at a wrap shows up.
    for (uint32_t i = 0; i < 777 * 3 + 5; ++i) ASSERT_EQ(sound_test::IndexOfFrame(&out[2 * i]), i % 777) << i;
    EXPECT_EQ(b->GetStatus(), platform::kAudioStatusPlaying | platform::kAudioStatusLooping);
    // The five frames after the third wrap put the cursor at 5 × 4 = 20 bytes.
    EXPECT_EQ(b->GetPosition(), 5u * 4);
}

TEST(AudioMixer, ConvertsEachPcmLayoutToStereo16) {
    struct Case {
        PcmFormat format;
        std::vector<uint8_t> bytes;
        int16_t left, right;
    } cases[] = {
        {Pcm(1, 44100, 8), {0xC0}, 0x4000, 0x4000},
        {Pcm(2, 44100, 8), {0x00, 0xFF}, -32768, 0x7F00},
        {Pcm(1, 44100, 16), {0x34, 0x12}, 0x1234, 0x1234},
        {Pcm(2, 44100, 16), {0x01, 0x80, 0xFF, 0x7F}, -32767, 32767},
    };
    // 8-bit samples are unsigned around 128 and become (b − 128) × 256, so 0xC0 gives 0x4000, 0x00
    // gives −32768 and 0xFF gives 0x7F00. Mono is copied to both sides, and 16-bit bytes are read
    // little-endian. out[2] being 0 shows that the single frame played only once.
    for (const Case& c : cases) {
        auto mixer = AudioMixer::OpenNull();
        auto b = MakeBuffer(*mixer, c.format, c.bytes);
        b->Play(false);
        auto out = Render(*mixer, 2);
        EXPECT_EQ(out[0], c.left) << c.format.channels << "ch " << c.format.bitsPerSample << "bit";
        EXPECT_EQ(out[1], c.right);
        EXPECT_EQ(out[2], 0);
    }
}

TEST(AudioMixer, ResamplesOtherRatesByInterpolation) {
    auto mixer = AudioMixer::OpenNull();
    // 22050 Hz mono ramp 0, 300, 600, ...: every source frame lasts two output frames.
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 100; ++i) sound_test::PutLe16(pcm, static_cast<uint16_t>(i * 300));
    auto b = MakeBuffer(*mixer, Pcm(1, 22050, 16), pcm);
    b->Play(false);
    auto out = Render(*mixer, 220);
    // Output frame k sits at source position k/2, so interpolating between the i × 300 values
    // gives k × 150. For example, k = 3 lies halfway between 300 and 600, giving 450. The frames
    // nearest the end of the source are left unchecked.
    for (int k = 0; k < 190; ++k) ASSERT_EQ(out[2 * k], k * 150) << k;
    EXPECT_EQ(out[2 * 200], 0);  // played 200 frames, then stopped
    EXPECT_EQ(b->GetStatus() & platform::kAudioStatusPlaying, 0u);
}

TEST(AudioMixer, VolumeInHundredthsOfADecibel) {
    auto mixer = AudioMixer::OpenNull();
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 4; ++i) sound_test::PutLe16(pcm, 20000);
    auto b = MakeBuffer(*mixer, Pcm(1, 44100, 16), pcm);
    struct Case {
        int32_t volume;
        double gain;
    } cases[] = {{0, 1.0}, {-600, 0.501187}, {-2000, 0.1}, {-10000, 0.0}};
    // Gain is 10^(volume/2000). −600 is −6 dB: 10^−0.3 ≈ 0.501187. −2000 is −20 dB: 0.1. At
    // −10000, 20000 × 10^−5 = 0.2 rounds to within 1 of zero.
    for (const Case& c : cases) {
        ASSERT_TRUE(b->SetVolume(c.volume));
        EXPECT_EQ(b->GetVolume(), c.volume);
        // The one-shot moved past its first frame in the last case, so it is rewound before each
        // play.
        b->SetPosition(0);
        b->Play(false);
        auto out = Render(*mixer, 1);
        EXPECT_NEAR(out[0], 20000 * c.gain, 1.0) << c.volume;
        b->Stop();
    }
    // Volume runs from −10000 to 0. A refused value keeps the last accepted one.
    EXPECT_FALSE(b->SetVolume(1));
    EXPECT_FALSE(b->SetVolume(-10001));
    EXPECT_EQ(b->GetVolume(), -10000);
}

TEST(AudioMixer, OverlappingBuffersAddUpAndClip) {
    auto mixer = AudioMixer::OpenNull();
    std::vector<uint8_t> pcm;
    sound_test::PutLe16(pcm, 20000);
    sound_test::PutLe16(pcm, static_cast<uint16_t>(-20000));
    auto a = MakeBuffer(*mixer, Pcm(1, 44100, 16), pcm);
    auto b = MakeBuffer(*mixer, Pcm(1, 44100, 16), pcm);
    a->Play(false);
    b->Play(false);
    auto out = Render(*mixer, 2);
    // Each buffer adds ±20000, so 40000 clips to 32767 and −40000 clips to −32768.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
}

TEST(AudioMixer, DuplicatesShareTheSoundButPlayAndChangeOnTheirOwn) {
    auto mixer = AudioMixer::OpenNull();
    auto original = MakeBuffer(*mixer, Pcm(2, 44100, 16), sound_test::IndexedFrames(100, 1));
    ASSERT_TRUE(original->SetVolume(-600));
    std::unique_ptr<AudioBuffer> copy;
    ASSERT_EQ(mixer->DuplicateBuffer(*original, copy), platform::kAudioOk);
    EXPECT_EQ(copy->size(), original->size());
    EXPECT_EQ(copy->GetVolume(), -600);
    // The duplicate counts as a buffer of its own in the mixer.
    EXPECT_EQ(mixer->BufferCount(), 2u);

    // Writing into the duplicate leaves the original's sound alone, and the other way round.
    ASSERT_TRUE(copy->SetVolume(0) && original->SetVolume(0));
    uint8_t* region = nullptr;
    // With both volumes back at 0, the frame numbers read back exactly. The copy zeroes its own
    // frame 0 (bytes 0–3) and the original its frame 1 (bytes 4–7).
    ASSERT_TRUE(copy->Lock(0, 4, &region));
    std::memset(region, 0, 4);
    copy->Unlock();
    ASSERT_TRUE(original->Lock(4, 4, &region));
    std::memset(region, 0, 4);
    original->Unlock();

    // Played, the original keeps 1 in frame 0 despite the copy's write, is zero in frame 1 from
    // its own write, and carries 3 in frame 2.
    ASSERT_TRUE(original->Play(false));
    auto out = Render(*mixer, 100);
    EXPECT_EQ(sound_test::IndexOfFrame(&out[0]), 1u);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(sound_test::IndexOfFrame(&out[4]), 3u);
    EXPECT_EQ(copy->GetStatus() & platform::kAudioStatusPlaying, 0u);

    // Byte 8 is frame 2, which still carries 3 in the copy. Playing the copy leaves the original,
    // already finished, stopped.
    ASSERT_TRUE(copy->SetPosition(2 * 4) && copy->Play(false));
    out = Render(*mixer, 3);
    EXPECT_EQ(sound_test::IndexOfFrame(&out[0]), 3u);
    EXPECT_EQ(original->GetStatus() & platform::kAudioStatusPlaying, 0u);

    // A buffer of another mixer cannot be duplicated here.
    auto other = AudioMixer::OpenNull();
    // Besides the error code, the refused call leaves the out pointer empty.
    EXPECT_EQ(other->DuplicateBuffer(*original, copy), platform::kAudioErrInvalidParam);
    EXPECT_EQ(copy, nullptr);
}

TEST(AudioMixer, RefusesBadBuffers) {
    auto mixer = AudioMixer::OpenNull();
    std::unique_ptr<AudioBuffer> b;
    EXPECT_EQ(mixer->CreateBuffer(Pcm(2, 44100, 16), 0, b), platform::kAudioErrInvalidParam);
    EXPECT_EQ(b, nullptr);
    PcmFormat noChannels = Pcm(2, 44100, 16);
    noChannels.channels = 0;
    PcmFormat compressed = Pcm(2, 44100, 16);
    compressed.formatTag = 2;
    PcmFormat wrongAlign = Pcm(2, 44100, 16);
    wrongAlign.blockAlign = 3;
    // The refused formats are no channels, another format tag, a block align of 3 where a stereo
    // 16-bit frame takes 4, 24-bit, three channels, and rates of 99 Hz and 200001 Hz.
    for (const PcmFormat& f : {noChannels, compressed, wrongAlign, Pcm(2, 44100, 24), Pcm(3, 44100, 16),
                               Pcm(1, 99, 8), Pcm(1, 200001, 8)})
        EXPECT_EQ(mixer->CreateBuffer(f, 64, b), platform::kAudioErrBadFormat);
    // Refused creates leave no buffer behind in the mixer.
    EXPECT_EQ(mixer->BufferCount(), 0u);
    ASSERT_EQ(mixer->CreateBuffer(Pcm(1, 44100, 8), 16, b), platform::kAudioOk);
    uint8_t* region = nullptr;
    // In a 16-byte buffer, Lock(8, 9) would reach past the end and fails, while Lock(8, 8) ends
    // exactly at it. A position of 17 also lies past the 16 bytes.
    EXPECT_FALSE(b->Lock(8, 9, &region));
    EXPECT_FALSE(b->SetPosition(17));
    EXPECT_TRUE(b->Lock(8, 8, &region));
    b->Unlock();
    // Destroying the buffer drops it from the mixer's count.
    b.reset();
    EXPECT_EQ(mixer->BufferCount(), 0u);
}

TEST(AudioMixer, LostBuffersRefuseToPlayUntilRestored) {
    auto mixer = AudioMixer::OpenNull();
    auto b = MakeBuffer(*mixer, Pcm(1, 44100, 16), std::vector<uint8_t>(100, 1));
    b->Play(true);
    // Marking lost stops even a looping buffer and leaves only the lost flag. Play fails until
    // Restore clears it.
    mixer->MarkAllLost();
    EXPECT_EQ(b->GetStatus(), platform::kAudioStatusLost);
    EXPECT_FALSE(b->Play(false));
    EXPECT_TRUE(b->Restore());
    EXPECT_TRUE(b->Play(false));
    EXPECT_EQ(b->GetStatus(), platform::kAudioStatusPlaying);
}

// The null device hands each notification to its consumer and waits until it is handled, so a
// consumer sees the play cursor exactly at the boundary it asked for, however slow it is.
TEST(AudioMixer, NullDeviceHandsNotificationsOverAtTheirOffsets) {
    auto mixer = AudioMixer::OpenNull();
    const uint32_t frames = 1000;
    auto b = MakeBuffer(*mixer, Pcm(2, 44100, 16), sound_test::IndexedFrames(frames));
    auto event = std::make_shared<platform::Event>();
    auto stop = std::make_shared<platform::Event>();
    // Offsets are in bytes and are given out of order; they are seen in play order. Byte 3999 lies
    // in the last frame, so the consumer reads the cursor back at 0 after the wrap.
    ASSERT_TRUE(b->SetNotifications({{400 * 4, event}, {100 * 4, event}, {frames * 4 - 1, event}}));

    std::vector<uint32_t> seen;
    event->AddConsumer();
    stop->AddConsumer();
    std::thread consumer([&] {
        // The loop runs while WaitForEither answers 0 and ends on any other answer, as when stop
        // is signalled. The 2 ms sleep would let the cursor move on if the mixer did not wait for
        // the consumer.
        while (platform::WaitForEither(*event, *stop) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            seen.push_back(b->GetPosition() / 4);
        }
        event->RemoveConsumer();
        stop->RemoveConsumer();
    });
    b->Play(true);
    // 2150 frames are two full loops, giving 100, 400 and 0 twice, and the last 150 frames pass
    // 100 once more.
    Render(*mixer, 2 * frames + 150);
    stop->Signal();
    consumer.join();
    EXPECT_EQ(seen, (std::vector<uint32_t>{100, 400, 0, 100, 400, 0, 100}));
}

TEST(AudioMixer, RenderForCountsFramesOfVirtualTimeExactly) {
    sound_test::ScratchDir dir;
    std::string wav = dir / "capture.wav";
    {
        auto mixer = AudioMixer::OpenNull(wav);
        auto b = MakeBuffer(*mixer, Pcm(2, 44100, 16), sound_test::IndexedFrames(100, 1));
        b->Play(false);
        // One 17 ms step is 749.7 frames. Sixty whole-frame steps only add up to 44100 × 1.02 =
        // 44982 if the fraction is carried from step to step.
        for (int frame = 0; frame < 60; ++frame) mixer->RenderFor(17);
    }
    auto bytes = sound_test::ReadFile(wav);
    ASSERT_EQ(bytes.size(), 44u + 44982u * 4);  // 1020 ms
    // The RIFF size at byte 4 is 36 plus the data size, and the data size is at byte 40.
    uint32_t riff, data;
    std::memcpy(&riff, &bytes[4], 4);
    std::memcpy(&data, &bytes[40], 4);
    EXPECT_EQ(riff, 36u + 44982u * 4);
    EXPECT_EQ(data, 44982u * 4);
    EXPECT_EQ(std::memcmp(&bytes[8], "WAVEfmt ", 8), 0);
    auto* samples = reinterpret_cast<const int16_t*>(&bytes[44]);
    // The 100 numbered frames come first, and silence follows from frame 100.
    EXPECT_EQ(sound_test::IndexOfFrame(samples), 1u);
    EXPECT_EQ(sound_test::IndexOfFrame(samples + 2 * 99), 100u);
    EXPECT_EQ(samples[2 * 100], 0);
}

TEST(AudioMixer, DeviceChoiceFollowsTheRunner) {
    // The choice stays set across calls, so the test sets device audio back before ending.
    platform::UseNullAudio("");
    EXPECT_TRUE(platform::NullAudioChosen());
    auto mixer = platform::OpenAudio();
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->IsNull());
    platform::UseDeviceAudio();
    EXPECT_FALSE(platform::NullAudioChosen());
}
