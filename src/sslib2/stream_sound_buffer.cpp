#include "sslib2/stream_sound_buffer.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

namespace sslib2 {

std::atomic<int> CStreamSoundBuffer::runningServiceThreads_{0};

namespace {

uint32_t BytesOfFrames(uint32_t frames, uint16_t blockAlign) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{frames} * blockAlign, UINT32_MAX));
}

}  // namespace

// 3/16 s of sound, rounded up to whole frames.
uint32_t CStreamSoundBuffer::BlockSizeFor(const platform::PcmFormat& format) {
    uint64_t align = format.blockAlign;
    if (align == 0) return 0;
    uint64_t block = align * format.framesPerSecond * 3 / 16;
    block = (block + align - 1) / align * align;
    if (block * kRingBlocks > UINT32_MAX) return 0;
    return static_cast<uint32_t>(block);
}

CStreamSoundBuffer::~CStreamSoundBuffer() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (buffer_) {
            buffer_->Stop();
            buffer_.reset();
        }
        if (events_[1]) events_[1]->Signal();
    }
    if (thread_.joinable()) thread_.join();
    events_[0].reset();
    events_[1].reset();
    reader_.reset();
}

bool CStreamSoundBuffer::Create(const std::shared_ptr<platform::AudioMixer>& device,
                                std::shared_ptr<CWaveReader> reader) {
    if (!device || !reader) return false;
    platform::PcmFormat format = reader->GetFormat();
    uint32_t block = BlockSizeFor(format);
    if (block == 0) return false;
    uint32_t ring = block * kRingBlocks;

    std::unique_ptr<platform::AudioBuffer> buffer;
    if (device->CreateBuffer(format, ring, buffer) != platform::kAudioOk) return false;
    // The music goes on while another window is active; the effects follow the window's focus.
    buffer->SetGlobalFocus(true);

    auto dataNeeded = std::make_shared<platform::Event>();
    auto stop = std::make_shared<platform::Event>();
    std::vector<platform::AudioNotification> notes;
    for (uint32_t i = 1; i < kRingBlocks; ++i) notes.push_back({block * i, dataNeeded});
    notes.push_back({ring - 1, dataNeeded});  // the last boundary, moved back into the ring
    if (!buffer->SetNotifications(std::move(notes))) return false;

    // Only one service thread per stream: the old one ends before the new one starts. It may
    // still be refilling, so this waits outside the lock.
    EndServiceThread();

    {
        std::lock_guard<std::mutex> guard(lock_);
        reader_ = std::move(reader);
        buffer_ = std::move(buffer);
        format_ = format;
        ringSize_ = ring;
        blockSize_ = block;
        events_[0] = dataNeeded;
        events_[1] = stop;
        writeOffset_ = 0;
        sourcePosition_ = 0;
        loopsRemaining_ = 0;
        blocksAhead_ = 0;
    }

    // The thread counts as the events' consumer from now on, so a null mixer hands it every
    // notification even before it first waits.
    dataNeeded->AddConsumer();
    stop->AddConsumer();
    ++runningServiceThreads_;
    try {
        thread_ = std::thread(&CStreamSoundBuffer::ServiceThread, this, dataNeeded, stop);
    } catch (const std::system_error&) {
        --runningServiceThreads_;
        dataNeeded->RemoveConsumer();
        stop->RemoveConsumer();
        return false;
    }
    return true;
}

void CStreamSoundBuffer::EndServiceThread() {
    if (!thread_.joinable()) return;
    events_[1]->Signal();
    thread_.join();
}

void CStreamSoundBuffer::ServiceThread(std::shared_ptr<platform::Event> dataNeeded,
                                       std::shared_ptr<platform::Event> stop) {
    pthread_setname_np(pthread_self(), "kv-music");  // easy to find in a debugger or top
    for (;;) {
        if (platform::WaitForEither(*dataNeeded, *stop) != 0) break;
        std::lock_guard<std::mutex> guard(lock_);
        if (!buffer_ || !reader_) break;
        if (blocksAhead_ > 0) --blocksAhead_;
        // The last block with sound has been heard. A reader at its end counts too: a file cut
        // short never reaches the length it announced.
        if (blocksAhead_ == 0 && loopsRemaining_ == 0 && (sourcePosition_ == total_ || reader_->IsEof()))
            buffer_->Stop();
        if (blocksAhead_ < static_cast<int32_t>(kMaxBlocksAhead)) FillBlock();
    }
    dataNeeded->RemoveConsumer();
    stop->RemoveConsumer();
    --runningServiceThreads_;
}

bool CStreamSoundBuffer::Play(bool loopForever) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!buffer_ || !reader_) return false;
    buffer_->Stop();
    buffer_->SetPosition(0);
    reader_->Seek(0);
    const uint16_t align = format_.blockAlign;
    writeOffset_ = 0;
    sourcePosition_ = 0;
    loopStart_ = BytesOfFrames(reader_->GetLoopStart(), align);
    loopEnd_ = BytesOfFrames(reader_->GetLoopEnd(), align);
    total_ = BytesOfFrames(reader_->GetLength(), align);
    loopsRemaining_ = loopForever ? -1 : reader_->GetLoopCount();
    blocksAhead_ = 0;
    for (uint32_t i = 0; i < kMaxBlocksAhead; ++i) FillBlock();
    return buffer_->Play(true);
}

bool CStreamSoundBuffer::FillBlock() {
    uint8_t* region = nullptr;
    if (!buffer_->Lock(writeOffset_, blockSize_, &region)) return false;
    uint32_t filled = 0;
    // A jump back that brings no sound must not be repeated for ever (a damaged or cut file
    // whose loop start lies at or past its real end).
    bool jumpedWithoutSound = false;
    while (filled < blockSize_) {
        if (loopsRemaining_ != 0 && (sourcePosition_ == loopEnd_ || reader_->IsEof())) {
            if (loopStart_ >= loopEnd_) {
                if (loopsRemaining_ <= 0) break;
                loopsRemaining_ = 0;  // no loop to repeat: play on to the end
            } else {
                if (jumpedWithoutSound) break;
                if (!reader_->Seek(loopStart_ / format_.blockAlign)) break;
                sourcePosition_ = loopStart_;
                if (loopsRemaining_ > 0) --loopsRemaining_;
                jumpedWithoutSound = true;
            }
        }
        uint32_t limit = loopsRemaining_ != 0 ? loopEnd_ : total_;
        uint32_t n = limit > sourcePosition_ ? std::min(limit - sourcePosition_, blockSize_ - filled) : 0;
        if (n == 0) break;
        if (loopsRemaining_ == 0 && reader_->IsEof()) break;
        uint32_t got = 0;
        if (!reader_->Read(region + filled, n, &got)) break;
        if (got == 0 && !reader_->IsEof()) break;  // the reader can give nothing more
        if (got > 0) jumpedWithoutSound = false;
        sourcePosition_ += got;
        filled += got;
    }
    if (filled > 0) ++blocksAhead_;
    std::memset(region + filled, format_.bitsPerSample == 8 ? 0x80 : 0, blockSize_ - filled);
    writeOffset_ += blockSize_;
    if (writeOffset_ >= ringSize_) writeOffset_ = 0;
    buffer_->Unlock();
    return true;
}

bool CStreamSoundBuffer::Stop() {
    std::lock_guard<std::mutex> guard(lock_);
    return buffer_ && buffer_->Stop();
}

bool CStreamSoundBuffer::IsPlaying() {
    std::lock_guard<std::mutex> guard(lock_);
    return buffer_ && (buffer_->GetStatus() & platform::kAudioStatusPlaying) != 0;
}

bool CStreamSoundBuffer::SetVolume(int32_t volume) {
    std::lock_guard<std::mutex> guard(lock_);
    return buffer_ && buffer_->SetVolume(volume);
}

bool CStreamSoundBuffer::GetVolume(int32_t* volume) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!buffer_ || volume == nullptr) return false;
    *volume = buffer_->GetVolume();
    return true;
}

uint32_t CStreamSoundBuffer::blockSize() {
    std::lock_guard<std::mutex> guard(lock_);
    return blockSize_;
}

uint32_t CStreamSoundBuffer::ringSize() {
    std::lock_guard<std::mutex> guard(lock_);
    return ringSize_;
}

}  // namespace sslib2
