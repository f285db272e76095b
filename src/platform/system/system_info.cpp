/*
 * Reads facts about the machine from /proc, uname, statvfs and SDL afresh on each call.
 * ReadMemoryStatus builds on the kB table that ReadMeminfoKb parses from /proc/meminfo.
 * SystemReport joins processor, ReadOsVersion, ReadMemoryStatus, screen, keyboard and disk facts
 * into one line, with " / " between them.
 */
#include "platform/system/system_info.h"

#include <SDL.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace platform {

std::string ProgramFilePath() {
    char buffer[4096];
    // readlink writes no terminating zero, so the byte count it returns sizes the string; a
    // failure gives an empty path.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string FolderOf(const std::string& path) {
    // "/usr/bin/game" gives "/usr/bin", "/game" gives "/", and "game" gives an empty string.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

OsVersion ReadOsVersion() {
    OsVersion v;
    utsname u{};
    if (uname(&u) != 0) return v;
    v.name = u.sysname;
    v.release = u.release;
    // "6.5.0-14-generic" gives 6, 5, 0; "6.5-rc1" stops at the dash and leaves build at 0.
    std::sscanf(u.release, "%d.%d.%d", &v.major, &v.minor, &v.build);
    return v;
}

namespace {

std::map<std::string, uint64_t> ReadMeminfoKb() {
    std::map<std::string, uint64_t> values;
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Only the name and the number are taken; lines without a number are skipped.
        if (fields >> key >> value) {
            if (!key.empty() && key.back() == ':') key.pop_back();
            values[key] = value;
        }
    }
    return values;
}

std::string FirstLineWith(const char* file, const std::string& prefix) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) {
            size_t colon = line.find(':');
            // Skips the ": " after the name; a line without a colon is returned whole.
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return {};
}

}  // namespace

MemoryStatus ReadMemoryStatus() {
    MemoryStatus m;
    auto kb = ReadMeminfoKb();
    // A key the file lacks reads as 0 through operator[]; the table is in kB, hence the factor
    // 1024.
    m.physicalTotal = kb["MemTotal"] * 1024;
    m.physicalAvailable = kb["MemAvailable"] * 1024;
    m.pagingTotal = kb["SwapTotal"] * 1024;
    m.pagingAvailable = kb["SwapFree"] * 1024;
    m.virtualTotal = kb["CommitLimit"] * 1024;
    uint64_t committed = kb["Committed_AS"] * 1024;
    // Committed_AS may pass CommitLimit under overcommit, so the difference stops at 0 instead of
    // wrapping round.
    m.virtualAvailable = committed < m.virtualTotal ? m.virtualTotal - committed : 0;
    // The free share is rounded down first: 3 of 8 GB free gives 37, so a load of 63. A zero total
    // is skipped to avoid dividing by it.
    if (m.physicalTotal > 0)
        m.loadPercent = static_cast<uint32_t>(100 - m.physicalAvailable * 100 / m.physicalTotal);
    return m;
}

std::string SystemReport() {
    std::ostringstream out;
    std::string cpu = FirstLineWith("/proc/cpuinfo", "model name");
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    out << "CPU: " << (cpu.empty() ? "unknown" : cpu) << " x" << cores;
    OsVersion os = ReadOsVersion();
    out << " / OS: " << os.name << ' ' << os.release;
    MemoryStatus mem = ReadMemoryStatus();
    out << " / Memory: " << (mem.physicalAvailable >> 20) << '/' << (mem.physicalTotal >> 20) << " MB";
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        out << " / Screen: " << mode.w << 'x' << mode.h << ' ' << SDL_BITSPERPIXEL(mode.format) << "bit "
            << mode.refresh_rate << "Hz";
    // SDL names the key at the physical Q position under the current layout, which shows the
    // layout: "A" on a French keyboard.
    const char* layout = SDL_GetKeyName(SDL_GetKeyFromScancode(SDL_SCANCODE_Q));
    out << " / Keyboard: Q key = " << (layout && *layout ? layout : "?");
    std::ifstream mounts("/proc/mounts");
    std::string device, mountPoint, type, rest;
    std::set<std::string> seen;
    static const std::set<std::string> kDiskTypes = {"ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "ntfs", "exfat", "f2fs", "zfs", "overlay"};
    // Only the listed types count. A device mounted twice is reported once, at its first mount
    // point.
    while (mounts >> device >> mountPoint >> type && std::getline(mounts, rest)) {
        if (!kDiskTypes.count(type) || !seen.insert(device).second) continue;
        struct statvfs fs {};
        if (statvfs(mountPoint.c_str(), &fs) != 0) continue;
        uint64_t total = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
        // f_bavail leaves out the blocks held back for root.
        uint64_t freeBytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
        out << " / Disk " << mountPoint << ": " << (freeBytes >> 20) << '/' << (total >> 20) << " MB free";
    }
    return out.str();
}

}  // namespace platform
