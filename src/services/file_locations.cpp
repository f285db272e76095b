#include "services/file_locations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The picture pack is the file every run reads first; where it is, the data is.
constexpr const char* kDataMarker = "kvdata01_trial.dat";

FileLocations current{"", true, "", "SS", "replays", "locale"};

bool IsFile(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool HoldsData(const std::string& folder) { return IsFile(Join(folder, kDataMarker)); }

// Absolute, with links and dot folders resolved when the folder exists: start-up changes the
// working folder, and "../share" must be taken from where the program really is.
std::string Absolute(const std::string& path) {
    const std::string& given = path.empty() ? std::string(".") : path;
    char resolved[PATH_MAX];
    if (realpath(given.c_str(), resolved)) return resolved;
    if (given[0] == '/') return given;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return given;
    return Join(cwd, given.c_str());
}

std::string ParentOf(const std::string& folder) {
    std::string::size_type slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return folder.substr(0, slash);
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the usual default below the home folder.
std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return Join(HomeFolder(), defaultBelowHome);
}

}  // namespace

const FileLocations& ResolveFileLocations(const std::string& programFolder) {
    FileLocations found;
    const std::string program = Absolute(programFolder);
    const std::string prefix = ParentOf(program);
    const std::string installed = Join(prefix, "share/kestovar");
    const char* dataDir = std::getenv("KESTOVAR_DATA_DIR");
    if (HoldsData(program)) found.dataFolder = program;
    else if (HoldsData(installed)) found.dataFolder = installed;
    else if (dataDir && dataDir[0] && HoldsData(dataDir)) found.dataFolder = Absolute(dataDir);
    // Nowhere: the program's folder, so a missing file gives the messages it always gave.
    else found.dataFolder = program;

    found.besideProgram = found.dataFolder == program && access(program.c_str(), W_OK) == 0;
    if (found.besideProgram) {
        found.logFolder = program;
        found.screenshotFolder = Join(program, "SS");
        found.replayFolder = Join(program, "replays");
    } else {
        found.logFolder = Join(XdgFolder("XDG_STATE_HOME", ".local/state"), "kestovar");
        std::string userData = Join(XdgFolder("XDG_DATA_HOME", ".local/share"), "kestovar");
        found.screenshotFolder = Join(userData, "screenshots");
        found.replayFolder = Join(userData, "replays");
    }
    // Catalogs: the build tree keeps them beside the program, an installation in share/locale.
    std::string beside = Join(program, "locale");
    found.localeFolder = IsFolder(beside) ? beside : Join(prefix, "share/locale");
    current = found;
    return current;
}

const FileLocations& CurrentFileLocations() { return current; }

bool MakeFolders(const std::string& folder) {
    if (folder.empty() || IsFolder(folder)) return !folder.empty();
    std::string::size_type slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}
