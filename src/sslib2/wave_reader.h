#pragma once
#include <cstdint>

#include "platform/audio/audio.h"

// Loop points of the music about to start, in sample frames (0 as the end means the end of the
// sound). The music control sets them before it starts a track; the readers report them.
extern uint32_t loopStartFrame;
extern uint32_t loopEndFrame;

// True when a file of that name, or one matching that pattern (*, ?, [...]), exists.
bool FileExists(const char* name);

namespace sslib2 {

// A source of PCM for the streaming buffer. Not thread-safe: the stream calls it under its lock.
class CWaveReader {
public:
    virtual ~CWaveReader() = default;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool Read(void* destination, uint32_t bytes, uint32_t* bytesRead) = 0;
    virtual bool Seek(uint32_t frame) = 0;
    virtual uint32_t Tell() const = 0;
    virtual bool IsEof() const = 0;
    virtual platform::PcmFormat GetFormat() const = 0;
    virtual uint32_t GetLength() const = 0;
    virtual uint32_t GetLoopStart() const { return loopStartFrame; }
    virtual uint32_t GetLoopEnd() const { return loopEndFrame != 0 ? loopEndFrame : GetLength(); }
    virtual int32_t GetLoopCount() const { return 0; }
    // Longer than three seconds at 44100 frames per second.
    virtual bool IsLong() const { return GetLength() > kLongSoundFrames; }

    static constexpr uint32_t kLongSoundFrames = 132300;
};

}  // namespace sslib2
