#pragma once
// The program under measurement moves into its own (temporary) program folder, which each
// benchmark removes afterwards; the folder the benchmarks started in, with the built data files,
// is taken once before main and returned to after every run.
#include <unistd.h>

#include <filesystem>
#include <string>

inline const std::string benchStartFolder = std::filesystem::current_path().string();

// Back to where the benchmarks started, out of a program folder about to be removed.
inline void ReturnToStartFolder() {
    if (chdir(benchStartFolder.c_str()) != 0) {
    }
}
