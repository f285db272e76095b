#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/audio.h"

namespace platform {
class Window;
}

namespace sslib2 {

// Owns the sound device (the mixer). Everything that plays sound holds a share of it.
class CDirectSound {
public:
    CDirectSound() = default;
    virtual ~CDirectSound() = default;
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    // Opens the default output (or the null device a headless run chose); replaces any earlier
    // device.
    bool Create(platform::Window& window);

    const std::shared_ptr<platform::AudioMixer>& device() const { return device_; }

private:
    std::shared_ptr<platform::AudioMixer> device_;
};

// The name under which a buffer creation failure is reported, or null for codes without one.
const char* DirectSoundErrorName(int32_t result);

}  // namespace sslib2
