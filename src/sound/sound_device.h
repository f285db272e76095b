#pragma once
// Inside the sound module: the effect side's own share of the device.
#include <memory>

#include "platform/audio/audio.h"

extern std::shared_ptr<platform::AudioMixer> effectDevice;
