#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/audio_internal.h"

namespace platform {

namespace {

// How often the keeper looks whether the device is still there, and how long it waits after a
// failed open before trying again.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);
std::atomic<int> retryMs{2000};
std::atomic<bool> simulatedGone{false};

// What the device thread's callback needs: the mixer and the device it plays on.
struct DeviceLink {
    MixerCore* core = nullptr;
    std::atomic<SDL_AudioDeviceID> device{0};
};

// The sound card. SDL pulls mixed frames from its own thread, which must never wait, so
// notifications are only signalled there. A keeper thread of our own watches the device: when it
// goes away (a headset pulled out, the sound server restarting) the keeper closes it and opens
// the default device again, now and then until that works. The game's frames never wait for
// any of it; while no device plays nothing is mixed, so the music stands where it was.
class SdlAudioMixer final : public AudioMixer {
public:
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
        link_.core = core_.get();
        if (!OpenDevice()) return false;
        keeper_ = std::thread([this] { Keep(); });
        return true;
    }

    ~SdlAudioMixer() override {
        if (keeper_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stopping_ = true;
            }
            wake_.notify_all();
            keeper_.join();
        }
        CloseDevice();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void RenderFor(uint32_t) override {}
    void Render(int16_t*, uint32_t) override {}
    bool IsNull() const override { return false; }
    DeviceCounts deviceCounts() const override { return {lost_.load(), reopened_.load(), device_ != 0}; }

private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        auto* link = static_cast<DeviceLink*>(userdata);
        SDL_AudioDeviceID device = link->device.load();
        // SDL keeps calling a device that has gone, to keep time: nothing is taken from the
        // buffers then, so that the music goes on from here on the next device.
        if (simulatedGone.load() || (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED)) {
            SDL_memset(stream, 0, static_cast<size_t>(len));
            return;
        }
        link->core->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / (2 * kMixChannels), false);
    }

    bool OpenDevice() {
        if (simulatedGone.load()) return false;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kMixRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(kMixChannels);
        want.samples = 1024;
        want.callback = &SdlAudioMixer::Callback;
        want.userdata = &link_;
        SDL_AudioSpec have{};
        link_.device = 0;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        link_.device = device_.load();
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void CloseDevice() {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        link_.device = 0;
    }

    bool Gone() const {
        return simulatedGone.load() || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    }

    void Keep() {
        auto nextTry = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, kWatchInterval, [this] { return stopping_; });
            if (stopping_) break;
            lock.unlock();
            if (device_ != 0 && Gone()) {
                CloseDevice();
                ++lost_;
                nextTry = std::chrono::steady_clock::now();
            }
            if (device_ == 0 && std::chrono::steady_clock::now() >= nextTry) {
                if (OpenDevice()) ++reopened_;
                else nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds(retryMs.load());
            }
            lock.lock();
        }
    }

    DeviceLink link_;
    std::atomic<SDL_AudioDeviceID> device_{0};  // written by the keeper once it runs
    bool subsystem_ = false;
    std::thread keeper_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<uint32_t> lost_{0};
    std::atomic<uint32_t> reopened_{0};
};

}  // namespace

std::unique_ptr<AudioMixer> AudioMixer::OpenDevice() {
    auto mixer = std::make_unique<SdlAudioMixer>();
    if (!mixer->Open()) return nullptr;
    return mixer;
}

void SimulateAudioDeviceGoneForTesting(bool gone) { simulatedGone = gone; }
void SetAudioDeviceRetryForTesting(int milliseconds) { retryMs = milliseconds; }

}  // namespace platform
