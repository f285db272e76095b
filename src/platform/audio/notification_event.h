#pragma once
#include <cstdint>

namespace platform {

// An auto-reset event: Signal wakes one wait and the signal is consumed by it. A thread can
// wait on two events at once (WaitForEither), which is what the music stream's service thread
// needs for its "data needed" and "stop" events.
//
// Headless runs mix audio on the game thread in virtual time; to keep them deterministic the
// null mixer hands each notification over synchronously (SignalAndWaitHandled): it waits until
// the thread registered as the event's consumer has taken the signal and is waiting again.
// A consumer is registered before its thread starts and unregistered when the thread ends, so
// an event without a live consumer never makes the signaller wait.
class Event {
public:
    Event() = default;
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Signal();
    void SignalAndWaitHandled();
    // Blocks until signalled and consumes the signal.
    void Wait();
    bool IsSignalled() const;

    void AddConsumer();
    void RemoveConsumer();

private:
    friend int WaitForEither(Event& first, Event& second);
    bool signalled_ = false;
    int32_t waiting_ = 0;    // threads blocked in a wait that includes this event
    int32_t consumers_ = 0;  // threads that will come back to wait on it
};

// Waits without time-out until one of the two is signalled; returns 0 or 1 (the first event
// wins when both are signalled) and consumes that signal only.
int WaitForEither(Event& first, Event& second);

}  // namespace platform
