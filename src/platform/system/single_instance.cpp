#include "platform/system/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr const char* kName = "kestovar";
constexpr char kRequest = 'R';
constexpr char kRaised = 'R';
constexpr char kNoWindow = 'N';
// The first copy answers from a thread of its own at once; this long only when it is stuck.
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kRequestTimeoutMs = 500;

std::string BaseDirectory(const std::string& directory, const std::string& fallbackRoot) {
    if (!directory.empty()) return directory;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return runtime;
    // /tmp is shared by every user: one common name there would let the first user's game guard
    // (or block) everybody else's.
    return SingleInstanceGuard::UserFolder(fallbackRoot, geteuid());
}

// A lock file is used only when it is a plain file of ours: a file another user put in our way
// must neither block us nor be written by us.
int OpenLockFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// The first copy's socket, unless it is not a socket of ours (then nobody is asked).
bool IsOurSocket(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool ReadByte(int fd, int timeoutMs, char& byte) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return false;
    return read(fd, &byte, 1) == 1;
}

// Asks the first copy to raise its window and reads what it says.
SingleInstanceGuard::Outcome AskFirstCopy(const std::string& socketPath) {
    using Outcome = SingleInstanceGuard::Outcome;
    sockaddr_un address;
    if (!IsOurSocket(socketPath) || !FillAddress(socketPath, address)) return Outcome::OtherSilent;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Outcome::OtherSilent;
    Outcome outcome = Outcome::OtherSilent;
    char answer = 0;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, &kRequest, 1, MSG_NOSIGNAL) == 1 && ReadByte(fd, kAnswerTimeoutMs, answer)) {
        if (answer == kRaised) outcome = Outcome::OtherAnswered;
        else if (answer == kNoWindow) outcome = Outcome::OtherStarting;
    }
    close(fd);
    return outcome;
}

}  // namespace

std::string SingleInstanceGuard::UserFolder(const std::string& root, unsigned uid) {
    const std::string folder = root + "/" + kName + "-" + std::to_string(uid);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid ||
        (info.st_mode & 0077) != 0)
        return {};
    return folder;
}

std::unique_ptr<SingleInstanceGuard> SingleInstanceGuard::Acquire(const std::string& directory, Outcome& outcome,
                                                                  const std::string& fallbackRoot) {
    std::string base = BaseDirectory(directory, fallbackRoot);
    std::string lockPath = base + "/" + kName + ".lock";
    std::string socketPath = base + "/" + kName + ".sock";
    int lockFd = base.empty() ? -1 : OpenLockFile(lockPath);
    if (lockFd < 0)
        std::fprintf(stderr, "kestovar: no lock of this user's own in %s: a second copy will not be stopped\n",
                     base.empty() ? (fallbackRoot + "/" + kName + "-<uid>").c_str() : base.c_str());
    if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd);
        outcome = AskFirstCopy(socketPath);
        return nullptr;
    }
    // A folder we cannot write (or may not trust) must not keep the game from starting: run
    // unguarded. A socket left by a copy that was killed is ours and stale: it goes.
    int listenFd = -1;
    sockaddr_un address;
    if (lockFd >= 0 && FillAddress(socketPath, address)) {
        unlink(socketPath.c_str());
        listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listenFd >= 0 && (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                              listen(listenFd, 4) != 0)) {
            close(listenFd);
            listenFd = -1;
        }
    }
    outcome = Outcome::First;
    return std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(lockFd, listenFd, socketPath));
}

SingleInstanceGuard::SingleInstanceGuard(int lockFd, int listenFd, std::string socketPath)
    : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath)) {
    if (listenFd_ < 0) return;
    if (pipe2(stopFds_, O_CLOEXEC) != 0) {
        stopFds_[0] = stopFds_[1] = -1;
        return;
    }
    listener_ = std::thread([this] { Listen(); });
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (listener_.joinable()) {
        const char stop = 0;
        if (write(stopFds_[1], &stop, 1) != 1) {
            // The pipe is ours and empty: a write cannot fail short of a broken process.
        }
        listener_.join();
    }
    for (int fd : stopFds_)
        if (fd >= 0) close(fd);
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) close(lockFd_);
}

void SingleInstanceGuard::Listen() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        char request = 0;
        if (ReadByte(fd, kRequestTimeoutMs, request) && request == kRequest) {
            // Decided and answered now: a request that finds no window leaves nothing behind.
            bool ready = windowReady_;
            if (ready) raiseRequested_ = true;
            char answer = ready ? kRaised : kNoWindow;
            if (send(fd, &answer, 1, MSG_NOSIGNAL) != 1) {
                // The asking copy is gone; raising the window all the same does no harm.
            }
        }
        close(fd);
    }
}

}  // namespace platform
