#include "app/frame_pacer.h"

#include <algorithm>
#include <vector>

namespace {

// A retrace present comes back within a millisecond or two of one refresh period after the
// previous one; a frame started this much earlier means the present did not wait.
constexpr uint64_t kRetraceSlackUs = 2000;
// That many presents in a row that did not wait: vsync is requested but not honoured (some
// drivers, or a window that is not shown), and the timer takes over.
constexpr int kUnwaitedPresentsBeforeTimer = 3;

}  // namespace

void FramePacer::SetDisplay(bool vsync, double refreshHz) {
    vsync_ = vsync;
    refreshHz_ = refreshHz;
    presentsWait_ = true;
    unwaitedPresents_ = 0;
    waitedOutRefresh_ = false;
}

bool FramePacer::PresentPaced(bool everyFramePresented) const {
    return everyFramePresented && vsync_ && presentsWait_ && refreshHz_ >= 59.0 && refreshHz_ <= 61.0;
}

void FramePacer::SleepUntil(uint64_t dueUs, bool wakeOnInput) {
    clock_.SleepUntilUs(dueUs, wakeOnInput);
    uint64_t now = clock_.NowUs();
    // Only waits that ran to their end say how late the system wakes us.
    if (now < dueUs) return;
    lateness_[latenessCount_ % lateness_.size()] = static_cast<uint32_t>(std::min<uint64_t>(now - dueUs, UINT32_MAX));
    ++latenessCount_;
}

bool FramePacer::FrameDue(uint32_t now, uint32_t lastFrameTime, bool everyFramePresented, bool wakeOnInput) {
    if (PresentPaced(everyFramePresented)) {
        if (!started_) return true;
        uint64_t periodUs = static_cast<uint64_t>(1e6 / refreshHz_);
        uint64_t earliest = lastStartUs_ + periodUs - kRetraceSlackUs;
        if (clock_.NowUs() >= earliest) {
            if (!waitedOutRefresh_) unwaitedPresents_ = 0;
            waitedOutRefresh_ = false;
            return true;
        }
        // The present came back early: wait out the refresh here, and after a few such
        // presents in a row leave the pacing to the timer.
        if (!waitedOutRefresh_ && ++unwaitedPresents_ >= kUnwaitedPresentsBeforeTimer) presentsWait_ = false;
        waitedOutRefresh_ = true;
        SleepUntil(earliest, wakeOnInput);
        return false;
    }
    uint32_t elapsed = now - lastFrameTime;
    if (elapsed >= kFrameMs) return true;
    // The millisecond count reaches lastFrameTime + 17 at the start of that millisecond.
    uint64_t nowUs = clock_.NowUs();
    uint64_t dueUs = (nowUs / 1000u + (kFrameMs - elapsed)) * 1000u;
    SleepUntil(dueUs, wakeOnInput);
    return false;
}

bool FramePacer::FrameStarting() {
    uint64_t now = clock_.NowUs();
    bool keptUp = false;
    if (started_ && refreshHz_ > 0) {
        // Within half a period of one refresh: the previous present made the next retrace.
        uint64_t periodUs = static_cast<uint64_t>(1e6 / refreshHz_);
        keptUp = now - lastStartUs_ < periodUs + periodUs / 2;
    }
    started_ = true;
    lastStartUs_ = now;
    return keptUp;
}

FramePacer::Lateness FramePacer::WakeLateness() const {
    Lateness result;
    uint32_t n = std::min<uint32_t>(latenessCount_, static_cast<uint32_t>(lateness_.size()));
    if (n == 0) return result;
    std::vector<uint32_t> sorted(lateness_.begin(), lateness_.begin() + n);
    std::sort(sorted.begin(), sorted.end());
    result.samples = n;
    result.medianUs = sorted[n / 2];
    result.p99Us = sorted[std::min<size_t>(n - 1, (n * 99) / 100)];
    return result;
}
