#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace platform {

// One copy of the game per user: an exclusive lock on a file, and a socket on which the first
// copy answers a second one at once, from its own thread, whatever it is busy with (launcher,
// settings dialog, start-up): either "my window is up and raised" or "no window yet".
class SingleInstanceGuard {
public:
    enum class Outcome {
        First,          // this is the only copy
        OtherAnswered,  // the first copy has its window and raises it
        OtherStarting,  // the first copy has no game window yet (launcher, settings, start-up)
        OtherSilent,    // the first copy holds the lock but did not answer
    };
    // `directory`: where the lock and socket live. When empty: $XDG_RUNTIME_DIR, else the user's
    // own folder under `fallbackRoot` (UserFolder). With no safe folder the game runs unguarded.
    static std::unique_ptr<SingleInstanceGuard> Acquire(const std::string& directory, Outcome& outcome,
                                                        const std::string& fallbackRoot = "/tmp");
    // "<root>/kestovar-<uid>", made with mode 0700 when missing; empty unless it is a real folder
    // (not a link) owned by `uid` that nobody else may enter, so that another user's lock or
    // socket is never used and another user's game never counts as ours.
    static std::string UserFolder(const std::string& root, unsigned uid);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Whether the game window exists: from then on a second copy's request raises it.
    void SetWindowReady(bool ready) { windowReady_ = ready; }
    // True once for every request of another copy to raise the window (non-blocking). Requests
    // that came while there was no window were answered and are not kept.
    bool RaiseRequested() { return raiseRequested_.exchange(false); }

private:
    SingleInstanceGuard(int lockFd, int listenFd, std::string socketPath);
    void Listen();
    int lockFd_;
    int listenFd_;
    int stopFds_[2] = {-1, -1};
    std::string socketPath_;
    std::atomic<bool> windowReady_{false};
    std::atomic<bool> raiseRequested_{false};
    std::thread listener_;
};

}  // namespace platform
