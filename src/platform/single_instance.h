#pragma once
#include <memory>
#include <string>

namespace platform {

// One copy of the game per user: an exclusive lock on a file, and a socket through which a
// second copy asks the first to bring its window forward.
class SingleInstanceGuard {
public:
    enum class Outcome { First, OtherAnswered, OtherSilent };
    // `directory`: where the lock and socket live ($XDG_RUNTIME_DIR or /tmp when empty).
    static std::unique_ptr<SingleInstanceGuard> Acquire(const std::string& directory, Outcome& outcome);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True once for every request of another copy to raise the window (non-blocking).
    bool RaiseRequested();

private:
    SingleInstanceGuard(int lockFd, int listenFd, std::string socketPath)
        : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath)) {}
    int lockFd_;
    int listenFd_;
    std::string socketPath_;
};

}  // namespace platform
