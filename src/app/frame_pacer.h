#pragma once
#include <array>
#include <cstdint>

#include "platform/system/clock.h"

// When the frame loop starts the next frame. The game counts 60 frames a second; the 17 ms
// timer approximates that, but behind a present that waits for a 60 Hz retrace it would show a
// frame twice about every 50 frames. So on a 59-61 Hz display with vsync in force the present
// paces the loop, one game frame per refresh; everywhere else the 17 ms timer does. Either way
// the time between frames is spent asleep.
class FramePacer {
public:
    static constexpr uint32_t kFrameMs = 17;

    explicit FramePacer(platform::Clock& clock) : clock_(clock) {}

    // What the display offers: vsync in force and its refresh rate (0 when unknown). A new
    // display (device made again, window moved) gets a fresh chance to pace by its presents.
    void SetDisplay(bool vsync, double refreshHz);

    // True when the present paces the loop: vsync at 59-61 Hz, a present every frame (not the
    // half-rate option) and presents that have been seen to wait.
    bool PresentPaced(bool everyFramePresented) const;

    // A pass of the loop with nothing else to do, at `now` (ms) after the frame that started at
    // `lastFrameTime`: true when the next frame is due; otherwise sleeps until it is (or until
    // input, with `wakeOnInput`) and returns false, a waiting pass.
    bool FrameDue(uint32_t now, uint32_t lastFrameTime, bool everyFramePresented, bool wakeOnInput);

    // Called as a frame starts. Under present pacing, true when the previous frame kept up with
    // the display (its present waited for the next retrace): the machine has spare time.
    bool FrameStarting();

    // How late the waits ended after their due time (microseconds), over the last waits.
    struct Lateness {
        uint32_t samples = 0;
        uint32_t medianUs = 0;
        uint32_t p99Us = 0;
    };
    Lateness WakeLateness() const;

private:
    void SleepUntil(uint64_t dueUs, bool wakeOnInput);
    platform::Clock& clock_;
    bool vsync_ = false;
    double refreshHz_ = 0;
    bool presentsWait_ = true;
    int unwaitedPresents_ = 0;
    bool waitedOutRefresh_ = false;
    uint64_t lastStartUs_ = 0;
    bool started_ = false;
    // Fixed storage: nothing is allocated while the game runs.
    std::array<uint32_t, 4096> lateness_{};
    uint32_t latenessCount_ = 0;
};
