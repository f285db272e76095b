#pragma once
// Plays one replay with the game's own headless runner in a child process, within limits.
#include <cstdint>
#include <string>

#include "server/options.h"

namespace server {

struct PlaybackLimits {
    double cpuSeconds = 60;
    double wallSeconds = 120;
    long memoryMb = 1024;  // 0: none
};

struct PlaybackResult {
    // What became of the child: it answered, ran out of time, or crashed / answered nonsense.
    enum class End { Answered, TimedOut, Failed } end = End::Failed;
    std::string result;   // "reproduced", "differs", "refused"
    std::string refusal;  // for "refused": "fingerprint", "checksum", ...
    std::string outcome;  // "won", "lost", ...
    int course = -1, stage = -1;  // stage 1-3
    long long total = 0;
    int seconds = 0, life = 0;
    std::string detail;   // for the log
};

// `runner` is kestovar-headless, `gameDir` its program folder ("" = its own).
PlaybackResult PlayReplay(const std::string& runner, const std::string& gameDir, const std::string& bytes,
                          const PlaybackLimits& limits);

// The runner beside this program, where the build and the package put it.
std::string DefaultRunner();

}  // namespace server
