#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Event;
class MixerCore;

// One PCM wave format record, 16 bytes in the order the wave files store it.
struct PcmFormat {
    uint16_t formatTag = 0;  // 1 = PCM
    uint16_t channels = 0;
    uint32_t framesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;  // bytes per sample frame
    uint16_t bitsPerSample = 0;
};
static_assert(sizeof(PcmFormat) == 16);

// Result codes of buffer creation; the values are those the sound library names in its log.
inline constexpr int32_t kAudioOk = 0;
inline constexpr int32_t kAudioErrBadFormat = static_cast<int32_t>(0x88780064u);
inline constexpr int32_t kAudioErrInvalidParam = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kAudioErrOutOfMemory = static_cast<int32_t>(0x8007000Eu);

// Status bits of a buffer.
inline constexpr uint32_t kAudioStatusPlaying = 0x1;
inline constexpr uint32_t kAudioStatusLost = 0x2;
inline constexpr uint32_t kAudioStatusLooping = 0x4;

// Volumes are hundredths of a decibel: 0 full, -10000 silent; gain = 10^(v/2000).
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kVolumeMin = -10000;

// The rate and layout every buffer is converted to when mixed.
inline constexpr uint32_t kMixRate = 44100;
inline constexpr uint32_t kMixChannels = 2;

// Signals `event` when the play cursor passes `offset` (bytes into the buffer).
struct AudioNotification {
    uint32_t offset;
    std::shared_ptr<Event> event;
};

// One sound in the mixer: its own PCM (8 or 16 bit, mono or stereo, any rate from 100 to
// 200000 Hz), a play cursor, a volume and optional notifications. Every method is safe to call
// from any thread; between Lock and Unlock the calling thread holds the buffer and must not
// call its other methods.
class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Starts from the current position; a looping buffer wraps at its end, the other stops there.
    bool Play(bool loop);
    bool Stop();
    bool SetPosition(uint32_t byteOffset);
    uint32_t GetPosition() const;
    uint32_t GetStatus() const;
    bool SetVolume(int32_t volume);  // fails outside -10000..0
    int32_t GetVolume() const;
    // Gives direct access to `bytes` bytes at `offset` (no wrap-around); the buffer is held (not
    // mixed) until Unlock.
    bool Lock(uint32_t offset, uint32_t bytes, uint8_t** region);
    bool Unlock();
    // Replaces the notifications; only while stopped.
    bool SetNotifications(std::vector<AudioNotification> notifications);
    // A lost buffer refuses to play until restored; its memory must then be written again.
    bool Restore();
    // A buffer with global focus is heard while the program is in the background; the others
    // go on playing silently then (see AudioMixer::SetInForeground).
    void SetGlobalFocus(bool global);

    const PcmFormat& format() const { return format_; }
    uint32_t size() const { return static_cast<uint32_t>(data_->size()); }

private:
    friend class MixerCore;
    friend class AudioMixer;
    AudioBuffer(std::shared_ptr<MixerCore> core, const PcmFormat& format, uint32_t bytes);
    AudioBuffer(std::shared_ptr<MixerCore> core, const AudioBuffer& original);
    void ResetNotifyCursorLocked();
    uint32_t FramesLocked() const { return static_cast<uint32_t>(data_->size() / format_.blockAlign); }

    std::shared_ptr<MixerCore> core_;
    mutable std::mutex mutex_;
    PcmFormat format_;
    // Shared with duplicates; whichever of them is locked first takes its own copy, so the shared
    // bytes are never written.
    std::shared_ptr<std::vector<uint8_t>> data_;
    uint64_t position_ = 0;  // frames << 32 | fraction
    uint64_t step_ = 0;      // source frames per output frame, << 32
    bool playing_ = false;
    bool looping_ = false;
    bool lost_ = false;
    bool globalFocus_ = false;
    int32_t volume_ = 0;
    int32_t gain_ = 65536;  // volume as a 16.16 factor
    std::vector<AudioNotification> notifications_;  // sorted; offset 0 stands for the end
    size_t nextNotification_ = 0;
};

// The mixer: an SDL audio device, or a null device that mixes only when the game asks it to
// (headless runs in virtual time), optionally writing everything it mixes into a WAV file.
class AudioMixer {
public:
    static std::unique_ptr<AudioMixer> OpenDevice();
    static std::unique_ptr<AudioMixer> OpenNull(const std::string& captureWavPath = "");
    virtual ~AudioMixer();

    int32_t CreateBuffer(const PcmFormat& format, uint32_t bytes, std::unique_ptr<AudioBuffer>& out);
    // A buffer of this mixer with the original's bytes, format and volume but its own playing
    // state, position and notifications: one effect played by many voices holds its sound once.
    // Unlike a duplicated sound buffer, locking either one no longer writes into the other.
    int32_t DuplicateBuffer(const AudioBuffer& original, std::unique_ptr<AudioBuffer>& out);

    // Null device: mixes the next `milliseconds` of virtual time (frames are counted exactly,
    // 17 ms per frame gives 749 or 750 sample frames). Notifications are handed over
    // synchronously: mixing pauses until the consumer of the event has handled it. The SDL
    // device ignores this.
    virtual void RenderFor(uint32_t milliseconds) = 0;
    // Null device: mixes `frames` stereo frames into `out` (and the capture), same rules.
    virtual void Render(int16_t* out, uint32_t frames) = 0;
    virtual bool IsNull() const = 0;

    // The sound card's comings and goings: devices lost, opened again, and whether one plays now.
    struct DeviceCounts {
        uint32_t lost = 0;
        uint32_t reopened = 0;
        bool open = false;
    };
    virtual DeviceCounts deviceCounts() const { return {}; }

    // Whether the program's window is in the foreground (so it starts): in the background only
    // the buffers with global focus are heard.
    void SetInForeground(bool foreground);

    // The output went away: every buffer reports lost until restored.
    void MarkAllLost();
    size_t BufferCount() const;

protected:
    AudioMixer();
    std::shared_ptr<MixerCore> core_;
};

// The process-wide choice of device, made before sound starts; `OpenAudio` honours it. A headless
// run calls UseNullAudio (an empty capture path means no capture) and then, once per frame,
// RenderFor(17) on the mixer (the sound module's RenderSoundFor does that). UseDeviceAudio goes
// back to the sound card, the default.
void UseNullAudio(const std::string& captureWavPath);
void UseDeviceAudio();
bool NullAudioChosen();
std::unique_ptr<AudioMixer> OpenAudio();

// Tests: while set, the sound card is gone (the open device is lost, opening fails); and how
// long the device keeper waits after a failed open.
void SimulateAudioDeviceGoneForTesting(bool gone);
void SetAudioDeviceRetryForTesting(int milliseconds);

}  // namespace platform
