/*
 * Plays the mixer core on the default sound device. SDL calls Callback on its own thread whenever
 * it needs frames, and Callback fills SDL's buffer straight from the core. If Open fails part-way,
 * the destructor still undoes whatever part of it succeeded.
 */
#include <SDL.h>

#include "platform/audio.h"
#include "platform/audio_core.h"

namespace platform {

namespace {

// The sound card: SDL pulls mixed frames from its own thread, which must never wait, so
// notifications are only signalled there.
class SdlAudioMixer final : public AudioMixer {
public:
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kMixRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(kMixChannels);
        want.samples = 1024;
        want.callback = &SdlAudioMixer::Callback;
        want.userdata = core_.get();
        SDL_AudioSpec have{};
        // With no allowed changes, SDL converts from the requested rate, format and channels when
        // the device differs, so have goes unread.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        // SDL opens a device paused; unpausing it starts the callbacks.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    ~SdlAudioMixer() override {
        // Closing the device first stops the callbacks before the subsystem is shut down.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void RenderFor(uint32_t) override {}
    void Render(int16_t*, uint32_t) override {}
    bool IsNull() const override { return false; }

private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        auto* core = static_cast<MixerCore*>(userdata);
        // len is in bytes. With two 16-bit channels, 4096 bytes make 1024 frames.
        core->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / (2 * kMixChannels), false);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<AudioMixer> AudioMixer::OpenDevice() {
    auto mixer = std::make_unique<SdlAudioMixer>();
    if (!mixer->Open()) return nullptr;
    return mixer;
}

}  // namespace platform
