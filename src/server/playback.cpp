#include "server/playback.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

// AddressSanitizer reserves terabytes of address space, so its builds (the test run's) play
// without the memory limit. GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KESTOVAR_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTOVAR_NO_MEMORY_LIMIT 1
#endif
#endif

namespace server {

namespace {

namespace fs = std::filesystem;

// A private folder for one playback: the file, the runner's registry and lock, removed after.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestovar-verify-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void SetLimit(int resource, rlim_t value) {
    rlimit r{value, value};
    setrlimit(resource, &r);
}

}  // namespace

std::string DefaultRunner() {
    std::error_code ec;
    const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // Beside the server in the build; in the installed tree, the server package's own copy.
    const fs::path installed = folder / "../lib/kestovar-server/kestovar-headless";
    if (!fs::exists(folder / "kestovar-headless", ec) && fs::exists(installed, ec)) return installed.lexically_normal().string();
    return (folder / "kestovar-headless").string();
}

PlaybackResult PlayReplay(const std::string& runner, const std::string& gameDir, const std::string& bytes,
                          const PlaybackLimits& limits) {
    PlaybackResult out;
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        out.detail = "no scratch folder";
        return out;
    }
    const std::string file = scratch.path + "/run.kvr";
    {
        std::ofstream f(file, std::ios::binary);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        if (!f) {
            out.detail = "cannot write the scratch file";
            return out;
        }
    }
    // Everything the child needs is made before fork: between fork and exec only calls that are
    // safe in a copy of a threaded process.
    std::vector<std::string> args = {runner};
    if (!gameDir.empty()) args.insert(args.end(), {"--dir", gameDir});
    args.insert(args.end(), {"--registry", scratch.path + "/registry.sqlite3", "--instance-dir", scratch.path,
                             "--replay", file, "--json"});
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LC_ALL=C", "LANGUAGE=",
                                    "HOME=" + scratch.path, "XDG_DATA_HOME=" + scratch.path,
                                    "XDG_STATE_HOME=" + scratch.path, "XDG_CONFIG_HOME=" + scratch.path,
                                    "TMPDIR=" + scratch.path, "PATH=/usr/bin:/bin"};
    // Sanitizer builds (the test run) pass their settings on to the runner.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        out.detail = "no pipe";
        return out;
    }
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]), close(fds[1]);
        out.detail = "cannot fork";
        return out;
    }
    if (pid == 0) {
        setpgid(0, 0);
        // A server killed outright takes its playbacks along (the runs return to the queue).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1) _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) dup2(null, STDIN_FILENO), dup2(null, STDERR_FILENO);
        // Whole seconds of CPU, rounded up; the wall clock below catches a child that sleeps.
        SetLimit(RLIMIT_CPU, rlim_t(limits.cpuSeconds) + 1);
#if !defined(KESTOVAR_NO_MEMORY_LIMIT)
        if (limits.memoryMb > 0) SetLimit(RLIMIT_AS, rlim_t(limits.memoryMb) << 20);
#endif
        SetLimit(RLIMIT_CORE, 0);
        SetLimit(RLIMIT_FSIZE, 64 << 20);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    bool timedOut = false;
    const auto deadline = started + std::chrono::duration<double>(limits.wallSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // The answer is one short line; more is nonsense and is not kept.
        if (output.size() < 65536) output.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (timedOut) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever the child left running in its group goes with it.
    kill(-pid, SIGKILL);
    if (timedOut || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))) {
        out.end = PlaybackResult::End::TimedOut;
        out.detail = timedOut ? "wall-clock limit" : "CPU limit";
        return out;
    }
    if (WIFSIGNALED(status)) {
        out.detail = std::string("runner killed by signal ") + std::to_string(WTERMSIG(status));
        return out;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto json = nlohmann::json::parse(output, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("result") || !json["result"].is_string()) {
        out.detail = "runner exit " + std::to_string(code) + " without an answer";
        return out;
    }
    try {
        out.result = json["result"].get<std::string>();
        if (out.result == "refused") {
            out.refusal = json.value("refusal", "");
        } else {
            out.outcome = json.at("outcome").get<std::string>();
            out.course = json.at("course").get<int>();
            out.stage = json.at("stage").get<int>();
            out.total = json.at("total").get<long long>();
            out.seconds = json.at("seconds").get<int>();
            out.life = json.at("life").get<int>();
        }
    } catch (const nlohmann::json::exception& e) {
        out.detail = std::string("runner answer incomplete: ") + e.what();
        return out;
    }
    out.end = PlaybackResult::End::Answered;
    out.detail = "runner exit " + std::to_string(code);
    return out;
}

}  // namespace server
