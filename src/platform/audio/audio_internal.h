#pragma once
// Inside the audio layer only: the list of buffers and the mixing shared by both devices.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {

class MixerCore {
public:
    void Add(AudioBuffer* buffer);
    void Remove(AudioBuffer* buffer);
    // Mixes `frames` stereo frames of every playing buffer into `out`. With `handOver` each
    // notification is handed to its consumer synchronously (null device); otherwise it is only
    // signalled (the device thread must never wait).
    void Mix(int16_t* out, uint32_t frames, bool handOver);
    void MarkAllLost();
    size_t Count() const;
    void SetInForeground(bool foreground) { foreground_ = foreground; }

private:
    // Mixes up to `frames` output frames of one buffer (its mutex held) into `acc`; with
    // `stopAtNotification` it returns right after the frame that passed a notification offset.
    // Returns the output frames advanced.
    static uint32_t MixBufferLocked(AudioBuffer& b, int32_t* acc, uint32_t frames, bool stopAtNotification,
                                    std::vector<std::shared_ptr<Event>>& fired);

    mutable std::mutex listMutex_;
    std::vector<AudioBuffer*> buffers_;
    std::vector<int32_t> accumulator_;
    std::vector<int32_t> unheard_;  // where the buffers that must not be heard now are mixed
    std::atomic<bool> foreground_{true};
    std::vector<std::shared_ptr<Event>> fired_;
};

}  // namespace platform
