// The sound card going away and coming back while music plays: the game goes on, nothing is
// mixed while no device plays, and the music goes on from where it stood once a device is back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/audio/audio.h"

namespace {

using namespace std::chrono_literals;

// Waits (up to 20 s on a loaded machine) for a condition the device thread brings about.
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

// Ten seconds of a quiet tone, not looping: the cursor tells how much was played.
std::unique_ptr<platform::AudioBuffer> PlayMusic(platform::AudioMixer& mixer) {
    platform::PcmFormat f{1, 2, 44100, 44100 * 4, 4, 16};
    std::unique_ptr<platform::AudioBuffer> music;
    EXPECT_EQ(mixer.CreateBuffer(f, 44100 * 4 * 10, music), platform::kAudioOk);
    EXPECT_TRUE(music->Play(false));
    return music;
}

class AudioDeviceLoss : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver = driver ? driver : "";
        platform::SetAudioDeviceRetryForTesting(50);
    }
    void TearDown() override {
        platform::SimulateAudioDeviceGoneForTesting(false);
        platform::SetAudioDeviceRetryForTesting(2000);
        if (savedDriver.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::string savedDriver;
};

TEST_F(AudioDeviceLoss, MusicStandsWhileTheDeviceIsGoneAndGoesOnWhenItIsBack) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<platform::AudioMixer> mixer = platform::AudioMixer::OpenDevice();
    ASSERT_NE(mixer, nullptr) << SDL_GetError();
    std::unique_ptr<platform::AudioBuffer> music = PlayMusic(*mixer);
    ASSERT_TRUE(Eventually([&] { return music->GetPosition() > 0; }));

    platform::SimulateAudioDeviceGoneForTesting(true);
    ASSERT_TRUE(Eventually([&] { return mixer->deviceCounts().lost == 1 && !mixer->deviceCounts().open; }));
    uint32_t stood = music->GetPosition();
    // Gone for a while, with retries failing: the game's calls answer, the music stands.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(music->SetVolume(-100));
    EXPECT_EQ(music->GetPosition(), stood);
    EXPECT_EQ(mixer->deviceCounts().reopened, 0u);
    EXPECT_NE(music->GetStatus() & platform::kAudioStatusPlaying, 0u);

    platform::SimulateAudioDeviceGoneForTesting(false);
    ASSERT_TRUE(Eventually([&] { return mixer->deviceCounts().reopened == 1 && mixer->deviceCounts().open; }));
    ASSERT_TRUE(Eventually([&] { return music->GetPosition() > stood; }));
    EXPECT_EQ(music->GetStatus() & platform::kAudioStatusLost, 0u);
}

// SDL's disk driver writing into /dev/full: each write fails, which SDL takes for a device that
// went away, as with a pulled-out headset. Once the file it opens is writable again the keeper's
// next open plays there.
TEST_F(AudioDeviceLoss, TheDiskDriverLosingItsFileIsOpenedAgainWhenItCanWrite) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    char pattern[] = "/tmp/kestovar_audio_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder = pattern;
    std::filesystem::path out = folder / "out.raw";
    std::filesystem::create_symlink("/dev/full", out);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        std::unique_ptr<platform::AudioMixer> mixer = platform::AudioMixer::OpenDevice();
        if (!mixer) {
            std::filesystem::remove_all(folder);
            GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
        }
        std::unique_ptr<platform::AudioBuffer> music = PlayMusic(*mixer);
        EXPECT_TRUE(Eventually([&] { return mixer->deviceCounts().lost >= 2; }));
        // The output is a plain file again: the link is swapped in one step.
        std::filesystem::path file = folder / "file.raw";
        { std::FILE* f = std::fopen(file.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
        std::filesystem::create_symlink(file, folder / "next");
        std::filesystem::rename(folder / "next", out);
        EXPECT_TRUE(Eventually([&] { return std::filesystem::file_size(file) > 44100 * 4 / 2; }));
        uint32_t lost = mixer->deviceCounts().lost;
        uint32_t position = music->GetPosition();
        EXPECT_TRUE(Eventually([&] { return music->GetPosition() > position + 4096; }));
        EXPECT_EQ(mixer->deviceCounts().lost, lost);
        EXPECT_TRUE(mixer->deviceCounts().open);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
