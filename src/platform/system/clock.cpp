#include "platform/system/clock.h"

#include <SDL.h>
#include <errno.h>
#include <sys/prctl.h>
#include <time.h>

namespace platform {

namespace {

uint64_t MonotonicUs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

class RealClock final : public Clock {
public:
    RealClock() : origin_(MonotonicUs()) {
        // The kernel may otherwise let a sleep run 50 µs over to batch wake-ups; a frame wants
        // its own moment.
        prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    }
    uint32_t NowMs() override { return static_cast<uint32_t>(NowUs() / 1000u); }
    uint64_t NowUs() override { return MonotonicUs() - origin_; }
    void Sleep(uint32_t ms) override { SleepUntilUs(NowUs() + uint64_t{ms} * 1000u, false); }
    void SleepUntilUs(uint64_t dueUs, bool wakeOnInput) override {
        uint64_t now = NowUs();
        if (now >= dueUs) return;
        // SDL waits in whole milliseconds: let it take the whole ones, then sleep the rest on the
        // monotonic clock to the microsecond.
        if (wakeOnInput) {
            uint64_t wholeMs = (dueUs - now) / 1000u;
            if (wholeMs > 0 && SDL_WaitEventTimeout(nullptr, static_cast<int>(wholeMs)) == 1) return;
        }
        uint64_t target = origin_ + dueUs;
        timespec at{static_cast<time_t>(target / 1000000u), static_cast<long>(target % 1000000u) * 1000};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
            // Interrupted by a signal: sleep on to the same moment.
        }
    }

private:
    uint64_t origin_;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t start) : nowUs_(uint64_t{start} * 1000u) {}
    uint32_t NowMs() override { return static_cast<uint32_t>(nowUs_ / 1000u); }
    uint64_t NowUs() override { return nowUs_; }
    void Sleep(uint32_t ms) override { nowUs_ += uint64_t{ms} * 1000u; }
    void SleepUntilUs(uint64_t dueUs, bool) override {
        if (dueUs > nowUs_) nowUs_ = dueUs;
    }

private:
    uint64_t nowUs_;
};

}  // namespace

std::unique_ptr<Clock> Clock::Real() { return std::make_unique<RealClock>(); }
std::unique_ptr<Clock> Clock::Virtual(uint32_t start) { return std::make_unique<VirtualClock>(start); }

}  // namespace platform
