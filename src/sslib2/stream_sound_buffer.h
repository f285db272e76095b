#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/notification_event.h"
#include "sslib2/sound_buffer.h"
#include "sslib2/wave_reader.h"

namespace sslib2 {

// Plays one long PCM source (the music) through a three-second ring of 16 blocks that a
// service thread refills from the reader whenever the play cursor finishes a block.
//
// Threads: the game thread calls the public operations; the service thread only waits for its
// events and, for each "data needed", takes `lock()` and refills one block. Every field below
// and every call on the ring buffer or the reader is made under `lock()`. The ring's memory is
// written between its Lock and Unlock, which keep the mixer off that buffer meanwhile.
class CStreamSoundBuffer : public CSoundBuffer {
public:
    static constexpr uint32_t kRingBlocks = 16;
    static constexpr uint32_t kMaxBlocksAhead = 15;

    CStreamSoundBuffer() = default;
    ~CStreamSoundBuffer() override;
    CStreamSoundBuffer(const CStreamSoundBuffer&) = delete;
    CStreamSoundBuffer& operator=(const CStreamSoundBuffer&) = delete;

    // Sets the stream up for `reader` without starting it; a stream already set up is replaced
    // (its service thread ends first). On failure before the new buffer is in place the stream
    // stays as it was.
    bool Create(const std::shared_ptr<platform::AudioMixer>& device, std::shared_ptr<CWaveReader> reader);

    bool Play(bool loopForever) override;
    bool Stop() override;
    bool IsPlaying() override;
    bool SetVolume(int32_t volume) override;
    bool GetVolume(int32_t* volume) override;

    // The stream's lock, for callers that touch the reader it plays (closing or reopening it).
    std::mutex& lock() { return lock_; }

    uint32_t blockSize();
    uint32_t ringSize();
    // Service threads alive in the process (every stream together).
    static int RunningServiceThreads() { return runningServiceThreads_.load(); }

private:
    static uint32_t BlockSizeFor(const platform::PcmFormat& format);
    bool FillBlock();
    void ServiceThread(std::shared_ptr<platform::Event> dataNeeded, std::shared_ptr<platform::Event> stop);
    void EndServiceThread();

    std::mutex lock_;
    std::shared_ptr<CWaveReader> reader_;
    std::unique_ptr<platform::AudioBuffer> buffer_;
    uint32_t ringSize_ = 0;
    uint32_t blockSize_ = 0;
    std::shared_ptr<platform::Event> events_[2];  // [0] data needed, [1] stop
    platform::PcmFormat format_{};
    std::thread thread_;
    uint32_t writeOffset_ = 0;
    uint32_t sourcePosition_ = 0;
    uint32_t loopStart_ = 0;
    uint32_t loopEnd_ = 0;
    uint32_t total_ = 0;
    int32_t loopsRemaining_ = 0;  // -1 for ever, 0 play to the end, n more jumps back
    int32_t blocksAhead_ = 0;     // written blocks not yet heard

    static std::atomic<int> runningServiceThreads_;
};

}  // namespace sslib2
