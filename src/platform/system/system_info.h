#pragma once
#include <cstdint>
#include <string>

namespace platform {

// The folder of the running program (from /proc/self/exe), "/" kept for the root.
std::string ProgramFilePath();
std::string FolderOf(const std::string& path);

struct OsVersion {
    std::string name;      // kernel name, e.g. "Linux"
    int major = 0, minor = 0, build = 0;
    std::string release;   // the full release text
};
OsVersion ReadOsVersion();

struct MemoryStatus {
    uint32_t loadPercent = 0;
    uint64_t physicalAvailable = 0, physicalTotal = 0;
    uint64_t pagingAvailable = 0, pagingTotal = 0;
    uint64_t virtualAvailable = 0, virtualTotal = 0;
};
MemoryStatus ReadMemoryStatus();

// One text about processor, operating system, memory, screen, keyboard and disks for the log;
// empty when nothing could be read.
std::string SystemReport();

}  // namespace platform
