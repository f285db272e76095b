#pragma once
#include <cstdint>
#include <memory>

namespace platform {

// Millisecond time for the frame loop: the real clock (32-bit, wraps), or a virtual clock for
// headless runs in which waiting advances time at once.
class Clock {
public:
    static std::unique_ptr<Clock> Real();
    static std::unique_ptr<Clock> Virtual(uint32_t start = 0);
    virtual ~Clock() = default;
    virtual uint32_t NowMs() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // A waiting pass of the frame loop: with cpuIdle, give up the processor until input arrives
    // or 1 ms passes; without, return at once (the loop spins).
    virtual void WaitPass(bool cpuIdle) = 0;
};

}  // namespace platform
