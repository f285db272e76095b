/*
 * Software mixer shared by both output devices: each AudioBuffer keeps its own PCM, cursor, volume
 * and notifications under its own mutex, while MixerCore holds a list of raw buffer pointers under
 * a list mutex, always taken before a buffer's. CreateBuffer and DuplicateBuffer add a buffer to
 * that list and its destructor takes it out. Mix walks the list, converts each playing buffer to
 * 44100 Hz stereo through a 32.32 fixed-point cursor, linear interpolation and a 16.16 gain, sums
 * into 32-bit accumulators and clamps to 16 bits. Notifications the cursor passes are collected
 * under the buffer's lock and signalled only after it is released. The process-wide null-or-device
 * flag at the end decides what OpenAudio builds.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/audio/audio.h"
#include "platform/audio/audio_internal.h"
#include "platform/audio/notification_event.h"

namespace platform {

namespace {

// Hundredths of a decibel to a 16.16 factor: 0 gives 65536 and -600 gives about 32846. The early
// return makes -10000 truly silent, since the formula alone would round 0.66 up to 1.
int32_t GainOf(int32_t volume) {
    if (volume <= kVolumeMin) return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

// blockAlign must equal channels * bits / 8 (16-bit stereo: 4). Positions and frame counts divide
// by it, and this keeps it at least 1.
bool FormatIsPlayable(const PcmFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    return f.framesPerSecond >= 100 && f.framesPerSecond <= 200000;
}

// Buffers larger than this are refused, as the sound hardware interfaces have always done.
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// 16-bit samples are little-endian and signed. 8-bit samples are unsigned around 128 and scaled to
// the 16-bit range, so 0 becomes -32768 and 255 becomes 32512. Mono copies left into right.
template <int Bits, int Channels>
inline void FetchFrame(const uint8_t* data, uint32_t frame, int32_t& left, int32_t& right) {
    if constexpr (Bits == 16) {
        const uint8_t* p = data + static_cast<size_t>(frame) * 2 * Channels;
        left = static_cast<int16_t>(p[0] | (p[1] << 8));
        right = Channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : left;
    } else {
        const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
        left = (static_cast<int32_t>(p[0]) - 128) * 256;
        right = Channels == 2 ? (static_cast<int32_t>(p[1]) - 128) * 256 : left;
    }
}

// Copy of the buffer's fields taken under its lock, so the inner loop works on locals.
// MixBufferLocked writes the position back afterwards.
struct MixState {
    const uint8_t* data;
    uint32_t frames;
    uint32_t align;
    uint64_t position;
    uint64_t step;
    int32_t gain;
    bool looping;
};

// Returns the output frames written. After each one the cursor advances by step and every
// notification whose byte offset is at or before it is collected. End notifications (offset ==
// size) fire when the cursor reaches the last frame's end, before the wrap check.
template <int Bits, int Channels, bool Resample>
uint32_t MixFrames(MixState& s, int32_t* acc, uint32_t count, const std::vector<AudioNotification>& notes,
                   size_t& next, bool stopAtNotification, std::vector<std::shared_ptr<Event>>& fired,
                   bool& stopped) {
    uint32_t k = 0;
    while (k < count) {
        uint32_t i = static_cast<uint32_t>(s.position >> 32);
        int32_t l, r;
        FetchFrame<Bits, Channels>(s.data, i, l, r);
        if constexpr (Resample) {
            // Linear interpolation towards the next frame (the first one again when looping).
            uint32_t j = i + 1 < s.frames ? i + 1 : (s.looping ? 0 : i);
            int32_t l2, r2;
            FetchFrame<Bits, Channels>(s.data, j, l2, r2);
            // Top 16 bits of the 32-bit fraction: 0x80000000 gives 0x8000, halfway between i and
            // j.
            int32_t frac = static_cast<int32_t>((s.position >> 16) & 0xFFFF);
            l += static_cast<int32_t>((static_cast<int64_t>(l2 - l) * frac) >> 16);
            r += static_cast<int32_t>((static_cast<int64_t>(r2 - r) * frac) >> 16);
        }
        // 16.16 gain: a sample of 20000 at gain 32846 adds about 10024.
        acc[2 * k] += static_cast<int32_t>((static_cast<int64_t>(l) * s.gain) >> 16);
        acc[2 * k + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * s.gain) >> 16);
        ++k;
        s.position += s.step;
        uint64_t cursorBytes = (s.position >> 32) * s.align;
        bool passed = false;
        while (next < notes.size() && notes[next].offset <= cursorBytes) {
            fired.push_back(notes[next].event);
            ++next;
            passed = true;
        }
        // The end of the data has been reached or passed.
        if ((s.position >> 32) >= s.frames) {
            if (s.looping) {
                // Only the whole frames are subtracted, so the fractional phase carries into the
                // next pass.
                s.position -= static_cast<uint64_t>(s.frames) << 32;
                // Every notification is re-armed for the new pass, then those at or before the
                // wrapped cursor fire at once.
                next = 0;
                cursorBytes = (s.position >> 32) * s.align;
                while (next < notes.size() && notes[next].offset <= cursorBytes) {
                    fired.push_back(notes[next].event);
                    ++next;
                    passed = true;
                }
            } else {
                // A finished one-shot rewinds, so the next Play starts from the beginning.
                s.position = 0;
                stopped = true;
                return k;
            }
        }
        // Hand-over mode returns right after the frame that passed a notification, so the consumer
        // acts before anything later is mixed.
        if (passed && stopAtNotification) return k;
    }
    return k;
}

// A step of exactly 1 << 32 means the buffer already runs at 44100 Hz, so the instantiation
// without interpolation is chosen.
template <int Bits, int Channels>
uint32_t MixFramesOf(MixState& s, int32_t* acc, uint32_t count, const std::vector<AudioNotification>& notes,
                     size_t& next, bool stopAtNotification, std::vector<std::shared_ptr<Event>>& fired,
                     bool& stopped) {
    if (s.step == (uint64_t{1} << 32))
        return MixFrames<Bits, Channels, false>(s, acc, count, notes, next, stopAtNotification, fired, stopped);
    return MixFrames<Bits, Channels, true>(s, acc, count, notes, next, stopAtNotification, fired, stopped);
}

}  // namespace

// ---- AudioBuffer ----

AudioBuffer::AudioBuffer(std::shared_ptr<MixerCore> core, const PcmFormat& format, uint32_t bytes)
    : core_(std::move(core)), format_(format), data_(std::make_shared<std::vector<uint8_t>>(bytes, 0)) {
    // Source frames per output frame in 32.32: 22050 Hz gives 1 << 31, half a source frame per
    // output frame.
    step_ = (static_cast<uint64_t>(format.framesPerSecond) << 32) / kMixRate;
}

// Shares the original's bytes and copies its format, step and volume. Position, playing state and
// notifications start at their defaults.
AudioBuffer::AudioBuffer(std::shared_ptr<MixerCore> core, const AudioBuffer& original) : core_(std::move(core)) {
    // Waits for a lock of the original to end, so its bytes are complete.
    std::lock_guard<std::mutex> lock(original.mutex_);
    format_ = original.format_;
    data_ = original.data_;
    step_ = original.step_;
    volume_ = original.volume_;
    gain_ = original.gain_;
}

// Takes the list mutex, so it waits for any Mix in progress before the pointer leaves the list.
AudioBuffer::~AudioBuffer() { core_->Remove(this); }

void AudioBuffer::SetGlobalFocus(bool global) {
    std::lock_guard<std::mutex> lock(mutex_);
    globalFocus_ = global;
}

// Keeps the current position; on a playing buffer it only changes the loop flag.
bool AudioBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lost_) return false;
    playing_ = true;
    looping_ = loop;
    return true;
}

// The position and notification cursor stay, so Play resumes where it stopped.
bool AudioBuffer::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
    return true;
}

// Rounds down to a whole frame and drops the fraction. An offset equal to the size maps to frame
// 0: with 400 bytes and blockAlign 4, offset 400 gives frame 100, which becomes 0.
bool AudioBuffer::SetPosition(uint32_t byteOffset) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (byteOffset > data_->size()) return false;
    uint32_t frame = byteOffset / format_.blockAlign;
    if (frame >= FramesLocked()) frame = 0;
    position_ = static_cast<uint64_t>(frame) << 32;
    ResetNotifyCursorLocked();
    return true;
}

// Whole frames times blockAlign; the fraction is not reported.
uint32_t AudioBuffer::GetPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint32_t>(position_ >> 32) * format_.blockAlign;
}

// The looping bit is reported only while playing.
uint32_t AudioBuffer::GetStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t status = 0;
    if (playing_) status |= kAudioStatusPlaying | (looping_ ? kAudioStatusLooping : 0);
    if (lost_) status |= kAudioStatusLost;
    return status;
}

bool AudioBuffer::SetVolume(int32_t volume) {
    if (volume > kVolumeMax || volume < kVolumeMin) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = volume;
    gain_ = GainOf(volume);
    return true;
}

int32_t AudioBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

// Checked in 64 bits so offset + bytes cannot wrap. On success the mutex stays locked, so Mix
// blocks on this buffer until Unlock. If a duplicate still shares the bytes, they are copied first
// and only the copy is handed out.
bool AudioBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** region) {
    if (region == nullptr || bytes == 0) return false;
    mutex_.lock();
    if (static_cast<uint64_t>(offset) + bytes > data_->size()) {
        mutex_.unlock();
        return false;
    }
    if (data_.use_count() > 1) {
        try {
            data_ = std::make_shared<std::vector<uint8_t>>(*data_);
        } catch (const std::bad_alloc&) {
            mutex_.unlock();
            return false;
        }
    }
    *region = data_->data() + offset;
    return true;  // held until Unlock
}

// Must be called by the thread whose Lock succeeded, since a std::mutex may only be unlocked by
// its owner.
bool AudioBuffer::Unlock() {
    mutex_.unlock();
    return true;
}

// Every entry is checked before anything changes, so one bad entry leaves the old list in place.
// Offset 0 is rewritten to the size so it fires at the end: with 1000 bytes, {500, 0} becomes
// {500, 1000}. The stable sort keeps equal offsets in the given order.
bool AudioBuffer::SetNotifications(std::vector<AudioNotification> notifications) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (playing_) return false;
    for (const AudioNotification& n : notifications)
        if (n.offset >= data_->size() || !n.event) return false;
    for (AudioNotification& n : notifications)
        if (n.offset == 0) n.offset = static_cast<uint32_t>(data_->size());
    std::stable_sort(notifications.begin(), notifications.end(),
                     [](const AudioNotification& a, const AudioNotification& b) { return a.offset < b.offset; });
    notifications_ = std::move(notifications);
    ResetNotifyCursorLocked();
    return true;
}

// Only clears the flag; the bytes are left as they are.
bool AudioBuffer::Restore() {
    std::lock_guard<std::mutex> lock(mutex_);
    lost_ = false;
    return true;
}

// Skips the notifications already passed: at byte 400 with offsets {400, 800}, the next one is
// index 1.
void AudioBuffer::ResetNotifyCursorLocked() {
    uint64_t cursorBytes = (position_ >> 32) * format_.blockAlign;
    nextNotification_ = 0;
    while (nextNotification_ < notifications_.size() && notifications_[nextNotification_].offset <= cursorBytes)
        ++nextNotification_;
}

// ---- MixerCore ----

void MixerCore::Add(AudioBuffer* buffer) {
    std::lock_guard<std::mutex> lock(listMutex_);
    buffers_.push_back(buffer);
}

void MixerCore::Remove(AudioBuffer* buffer) {
    std::lock_guard<std::mutex> lock(listMutex_);
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void AudioMixer::SetInForeground(bool foreground) { core_->SetInForeground(foreground); }

size_t MixerCore::Count() const {
    std::lock_guard<std::mutex> lock(listMutex_);
    return buffers_.size();
}

// Takes the list lock and then each buffer's, the same order as Mix.
void MixerCore::MarkAllLost() {
    std::lock_guard<std::mutex> lock(listMutex_);
    for (AudioBuffer* b : buffers_) {
        std::lock_guard<std::mutex> bufferLock(b->mutex_);
        b->lost_ = true;
        b->playing_ = false;
    }
}

// An empty buffer just stops. The switch key is bits * 10 + channels (16-bit stereo: 162); any
// other pair stops the buffer. A stopped buffer has rewound to 0, so its notifications are
// re-armed from the start.
uint32_t MixerCore::MixBufferLocked(AudioBuffer& b, int32_t* acc, uint32_t frames, bool stopAtNotification,
                                    std::vector<std::shared_ptr<Event>>& fired) {
    MixState s{b.data_->data(), b.FramesLocked(), b.format_.blockAlign, b.position_, b.step_, b.gain_, b.looping_};
    if (s.frames == 0) {
        b.playing_ = false;
        return 0;
    }
    bool stopped = false;
    uint32_t done = 0;
    const auto& notes = b.notifications_;
    size_t& next = b.nextNotification_;
    switch (b.format_.bitsPerSample * 10 + b.format_.channels) {
    case 161: done = MixFramesOf<16, 1>(s, acc, frames, notes, next, stopAtNotification, fired, stopped); break;
    case 162: done = MixFramesOf<16, 2>(s, acc, frames, notes, next, stopAtNotification, fired, stopped); break;
    case 81: done = MixFramesOf<8, 1>(s, acc, frames, notes, next, stopAtNotification, fired, stopped); break;
    case 82: done = MixFramesOf<8, 2>(s, acc, frames, notes, next, stopAtNotification, fired, stopped); break;
    default: stopped = true; break;
    }
    b.position_ = s.position;
    if (stopped) {
        b.playing_ = false;
        b.ResetNotifyCursorLocked();
    }
    return done;
}

// The foreground flag is read once per call, so every buffer in it sees the same state. For each
// buffer the loop repeats until all frames are done or nothing fired. In hand-over mode it resumes
// at output frame `done` after each notification is handled.
void MixerCore::Mix(int16_t* out, uint32_t frames, bool handOver) {
    std::lock_guard<std::mutex> lock(listMutex_);
    accumulator_.assign(static_cast<size_t>(frames) * 2, 0);
    const bool foreground = foreground_;
    for (AudioBuffer* b : buffers_) {
        uint32_t done = 0;
        while (done < frames) {
            fired_.clear();
            {
                std::lock_guard<std::mutex> bufferLock(b->mutex_);
                if (!b->playing_ || b->lost_) break;
                // Unheard buffers play on all the same: positions and notifications go as usual.
                int32_t* into = accumulator_.data();
                if (!foreground && !b->globalFocus_) {
                    // Scratch space the same size as the output, cleared each time; whatever is
                    // mixed into it is thrown away.
                    unheard_.assign(accumulator_.size(), 0);
                    into = unheard_.data();
                }
                done += MixBufferLocked(*b, into + 2 * static_cast<size_t>(done), frames - done, handOver, fired_);
            }
            if (fired_.empty()) break;
            // Outside the buffer's lock: the consumer refills this very buffer.
            for (const auto& event : fired_) {
                if (handOver)
                    event->SignalAndWaitHandled();
                else
                    event->Signal();
            }
        }
    }
    // Clamped rather than truncated, because the sum of several loud buffers exceeds 16 bits.
    for (size_t i = 0; i < accumulator_.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(accumulator_[i], -32768, 32767));
}

// ---- AudioMixer ----

AudioMixer::AudioMixer() : core_(std::make_shared<MixerCore>()) {}
AudioMixer::~AudioMixer() = default;

// out is cleared first, so it is null on any failure. Size is checked before format, so zero bytes
// reports an invalid parameter even with a bad format.
int32_t AudioMixer::CreateBuffer(const PcmFormat& format, uint32_t bytes, std::unique_ptr<AudioBuffer>& out) {
    out.reset();
    if (bytes == 0 || bytes > kMaxBufferBytes) return kAudioErrInvalidParam;
    if (!FormatIsPlayable(format)) return kAudioErrBadFormat;
    try {
        out.reset(new AudioBuffer(core_, format, bytes));
    } catch (const std::bad_alloc&) {
        return kAudioErrOutOfMemory;
    }
    core_->Add(out.get());
    return kAudioOk;
}

int32_t AudioMixer::DuplicateBuffer(const AudioBuffer& original, std::unique_ptr<AudioBuffer>& out) {
    out.reset();
    // Only buffers of this mixer's core may share data and list.
    if (original.core_ != core_) return kAudioErrInvalidParam;
    try {
        out.reset(new AudioBuffer(core_, original));
    } catch (const std::bad_alloc&) {
        return kAudioErrOutOfMemory;
    }
    core_->Add(out.get());
    return kAudioOk;
}

void AudioMixer::MarkAllLost() { core_->MarkAllLost(); }
size_t AudioMixer::BufferCount() const { return core_->Count(); }

// ---- process-wide device choice ----

namespace {
// Plain globals, set before sound starts, as audio.h requires.
bool nullAudioChosen = false;
std::string nullAudioCapture;
}  // namespace

void UseNullAudio(const std::string& captureWavPath) {
    nullAudioChosen = true;
    nullAudioCapture = captureWavPath;
}

void UseDeviceAudio() {
    nullAudioChosen = false;
    nullAudioCapture.clear();
}

bool NullAudioChosen() { return nullAudioChosen; }

std::unique_ptr<AudioMixer> OpenAudio() {
    if (nullAudioChosen) return AudioMixer::OpenNull(nullAudioCapture);
    return AudioMixer::OpenDevice();
}

}  // namespace platform
