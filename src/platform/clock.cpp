#include "platform/clock.h"

#include <SDL.h>

namespace platform {

namespace {

class RealClock final : public Clock {
public:
    uint32_t NowMs() override { return SDL_GetTicks(); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }
    void WaitPass(bool cpuIdle) override {
        if (cpuIdle) SDL_WaitEventTimeout(nullptr, 1);
    }
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t start) : now_(start) {}
    uint32_t NowMs() override { return now_; }
    void Sleep(uint32_t ms) override { now_ += ms; }
    // A spinning pass of a real machine takes some time too; one millisecond per pass keeps the
    // loop's arithmetic exactly as on a fast machine.
    void WaitPass(bool) override { now_ += 1; }

private:
    uint32_t now_;
};

}  // namespace

std::unique_ptr<Clock> Clock::Real() { return std::make_unique<RealClock>(); }
std::unique_ptr<Clock> Clock::Virtual(uint32_t start) { return std::make_unique<VirtualClock>(start); }

}  // namespace platform
