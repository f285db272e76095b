#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/single_instance.h"
#include "support/headless_run.h"

namespace {

using Guard = platform::SingleInstanceGuard;
using Outcome = Guard::Outcome;

constexpr uid_t kOtherUser = 65534;  // nobody

// Without XDG_RUNTIME_DIR, as on a console login or under su: the fallback folder is used.
class NoRuntimeDir {
public:
    NoRuntimeDir() {
        if (const char* value = std::getenv("XDG_RUNTIME_DIR")) saved_ = value, had_ = true;
        unsetenv("XDG_RUNTIME_DIR");
    }
    ~NoRuntimeDir() {
        if (had_) setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }

private:
    std::string saved_;
    bool had_ = false;
};

// A shared folder like /tmp: everybody writes, only owners delete.
std::string SharedRoot(const test_support::TempFolder& folder) {
    chmod(folder.path().c_str(), 01777);
    return folder.path();
}

// What a game killed with SIGKILL leaves: a socket file nobody listens on.
void LeaveStaleSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    close(fd);
}

TEST(SingleInstance, UserFolderIsUsedOnlyWhenItIsTheUsersOwnAndPrivate) {
    test_support::TempFolder folder;
    const std::string root = SharedRoot(folder);
    const uid_t me = geteuid();
    const std::string mine = root + "/kestovar-" + std::to_string(me);

    // Missing: made private.
    EXPECT_EQ(Guard::UserFolder(root, me), mine);
    struct stat info;
    ASSERT_EQ(lstat(mine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, me);
    EXPECT_EQ(Guard::UserFolder(root, me), mine) << "an existing private folder is used again";

    // A folder under another user's name, whoever made it, is not this user's.
    EXPECT_EQ(Guard::UserFolder(root, me + 1), "");

    struct Case {
        const char* what;
        void (*make)(const std::string& path, const std::string& mine);
    };
    const Case refused[] = {
        {"open to others", [](const std::string& p, const std::string&) { mkdir(p.c_str(), 0700), chmod(p.c_str(), 0777); }},
        {"a link to a private folder", [](const std::string& p, const std::string& m) { symlink(m.c_str(), p.c_str()); }},
        {"a file", [](const std::string& p, const std::string&) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)); }},
    };
    for (const Case& c : refused) {
        test_support::TempFolder other;
        const std::string otherRoot = SharedRoot(other);
        c.make(otherRoot + "/kestovar-" + std::to_string(me), mine);
        EXPECT_EQ(Guard::UserFolder(otherRoot, me), "") << c.what;
    }
}

// Two users' games each have their own guard in the shared fallback folder: neither runs
// unguarded, neither is told the other's game is its own, and a stale socket left by a killed
// game does not stop the next start.
TEST(SingleInstance, EachUserHasAGuardOfTheirOwnInTheSharedFallbackFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second process as another user";
    NoRuntimeDir noRuntimeDir;
    test_support::TempFolder folder;
    const std::string root = SharedRoot(folder);

    const std::string mine = Guard::UserFolder(root, geteuid());
    ASSERT_FALSE(mine.empty());
    LeaveStaleSocket(mine + "/kestovar.sock");
    close(open((mine + "/kestovar.lock").c_str(), O_CREAT | O_WRONLY, 0600));

    Outcome outcome;
    auto first = Guard::Acquire("", outcome, root);
    ASSERT_TRUE(first);
    EXPECT_EQ(outcome, Outcome::First);
    EXPECT_FALSE(Guard::Acquire("", outcome, root));
    EXPECT_EQ(outcome, Outcome::OtherStarting) << "the second copy of the same user reaches the first";

    // The other user: first copy guarded, a second one stopped. Exit code: 0 when both held.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(10);
        Outcome theirs;
        auto theirFirst = Guard::Acquire("", theirs, root);
        if (!theirFirst || theirs != Outcome::First) _exit(11);
        if (Guard::Acquire("", theirs, root) || theirs != Outcome::OtherStarting) _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not switch user, 11: not first, 12: unguarded";

    // The other user's folder is theirs alone.
    struct stat info;
    ASSERT_EQ(lstat((root + "/kestovar-" + std::to_string(kOtherUser)).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
