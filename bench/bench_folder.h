#pragma once
// The program under measurement moves into its own (temporary) program folder, which each
// benchmark removes afterwards; the folder the benchmarks started in, with the built data files,
// is taken once before main and returned to after every run.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/rega.h"

inline const std::string benchStartFolder = std::filesystem::current_path().string();

// Back to where the benchmarks started, out of a program folder about to be removed.
inline void ReturnToStartFolder() {
    if (chdir(benchStartFolder.c_str()) != 0) {
    }
}

// A fresh settings store in `folder` for the run, with the launcher switched off as players switch
// it off: it waits for a click, which no benchmark gives (under X it would wait for ever).
inline void UseBenchSettings(const std::string& folder) {
    setenv("KESTOVAR_REGISTRY", (folder + "/registry.sqlite3").c_str(), 1);
    REGA reg;
    if (reg.OpenKey()) {
        reg.WriteIntegerA("noOpeningDialog", 1);
        reg.CloseKey();
    }
}
