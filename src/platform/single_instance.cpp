/*
 * Keeps one running copy per user by holding an exclusive, non-blocking flock on a lock file, with
 * a Unix stream socket beside it. Acquire takes the lock and listens on the socket. A later copy
 * that fails to get the lock connects to the socket and writes one byte. The first copy's
 * RaiseRequested then sees that connection on its next poll. The guard owns both descriptors and
 * removes the socket file when it is destroyed.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr const char* kName = "kestovar";

std::string BaseDirectory(const std::string& directory) {
    if (!directory.empty()) return directory;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty runtime folder falls back to /tmp.
    return runtime && *runtime ? runtime : "/tmp";
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, so a path as long as the array is refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Asks the first copy to raise its window; true when it answered.
bool AskFirstToRaise(const std::string& socketPath) {
    sockaddr_un address;
    if (!FillAddress(socketPath, address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char request = 'R';
        answered = write(fd, &request, 1) == 1;
    }
    close(fd);
    return answered;
}

}  // namespace

std::unique_ptr<SingleInstanceGuard> SingleInstanceGuard::Acquire(const std::string& directory, Outcome& outcome) {
    std::string base = BaseDirectory(directory);
    std::string lockPath = base + "/" + kName + ".lock";
    std::string socketPath = base + "/" + kName + ".sock";
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file that cannot be opened skips the lock test; only a lock held elsewhere is taken
    // to mean another copy is running.
    if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd);
        outcome = AskFirstToRaise(socketPath) ? Outcome::OtherAnswered : Outcome::OtherSilent;
        return nullptr;
    }
    // A folder we cannot write must not keep the game from starting: run unguarded.
    int listenFd = -1;
    sockaddr_un address;
    if (lockFd >= 0 && FillAddress(socketPath, address)) {
        // A socket file left behind would make bind fail; holding the lock shows that no other
        // copy is listening on it.
        unlink(socketPath.c_str());
        listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // If binding or listening fails, listenFd stays -1: the guard still holds the lock but
        // never reports a raise request.
        if (listenFd >= 0 && (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                              listen(listenFd, 4) != 0)) {
            close(listenFd);
            listenFd = -1;
        }
    }
    outcome = Outcome::First;
    return std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(lockFd, listenFd, socketPath));
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) close(lockFd_);
}

bool SingleInstanceGuard::RaiseRequested() {
    if (listenFd_ < 0) return false;
    // The listening socket is non-blocking, so with no pending connection accept4 fails at once
    // and this returns false; each accepted connection counts as one request, and its byte is
    // never read.
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace platform
