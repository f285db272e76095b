#pragma once
#include <cstdint>
#include <memory>

namespace platform {

// Time for the frame loop: the real clock, or a virtual clock for headless runs in which waiting
// advances time at once. Milliseconds are the loop's own unit (32-bit, wraps); microseconds on
// the same origin let waits end on time rather than up to a millisecond late.
class Clock {
public:
    static std::unique_ptr<Clock> Real();
    static std::unique_ptr<Clock> Virtual(uint32_t start = 0);
    virtual ~Clock() = default;
    virtual uint32_t NowMs() = 0;
    virtual uint64_t NowUs() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // Sleeps until NowUs() reaches `dueUs`. With `wakeOnInput`, input for the window ends the
    // wait early (the player's CPU-saving choice hands the processor back to the system).
    virtual void SleepUntilUs(uint64_t dueUs, bool wakeOnInput) = 0;
};

}  // namespace platform
