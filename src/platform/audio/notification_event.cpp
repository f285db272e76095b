#include "platform/audio/notification_event.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace platform {

namespace {

// Events are rare (a few a second), so one lock and one condition for all of them keeps the
// two-event wait and the hand-over simple and obviously correct. The hub is never destroyed:
// a stream left to static destruction still signals its thread's stop event at exit.
struct Hub {
    std::mutex mutex;
    std::condition_variable changed;
};
Hub& TheHub() {
    alignas(Hub) static unsigned char storage[sizeof(Hub)];
    static Hub* hub = new (storage) Hub;
    return *hub;
}
std::mutex& HubMutex() { return TheHub().mutex; }
std::condition_variable& HubChanged() { return TheHub().changed; }

}  // namespace

Event::~Event() = default;

void Event::Signal() {
    std::lock_guard<std::mutex> lock(HubMutex());
    signalled_ = true;
    HubChanged().notify_all();
}

void Event::SignalAndWaitHandled() {
    std::unique_lock<std::mutex> lock(HubMutex());
    signalled_ = true;
    HubChanged().notify_all();
    HubChanged().wait(lock, [this] { return consumers_ == 0 || (!signalled_ && waiting_ > 0); });
}

void Event::Wait() {
    std::unique_lock<std::mutex> lock(HubMutex());
    ++waiting_;
    HubChanged().notify_all();
    HubChanged().wait(lock, [this] { return signalled_; });
    --waiting_;
    signalled_ = false;
    HubChanged().notify_all();
}

bool Event::IsSignalled() const {
    std::lock_guard<std::mutex> lock(HubMutex());
    return signalled_;
}

void Event::AddConsumer() {
    std::lock_guard<std::mutex> lock(HubMutex());
    ++consumers_;
}

void Event::RemoveConsumer() {
    std::lock_guard<std::mutex> lock(HubMutex());
    --consumers_;
    HubChanged().notify_all();
}

int WaitForEither(Event& first, Event& second) {
    std::unique_lock<std::mutex> lock(HubMutex());
    ++first.waiting_;
    ++second.waiting_;
    HubChanged().notify_all();
    HubChanged().wait(lock, [&] { return first.signalled_ || second.signalled_; });
    --first.waiting_;
    --second.waiting_;
    int which = first.signalled_ ? 0 : 1;
    (which == 0 ? first : second).signalled_ = false;
    HubChanged().notify_all();
    return which;
}

}  // namespace platform
