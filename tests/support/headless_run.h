/*
 * TempFolder creates a unique directory and removes it with all its contents on destruction.
 * HeadlessRun is filled in field by field, then Run points the registry variable at that folder
 * and links the data files in. It then hands every hook and setting to RunProgram and finally
 * restores the working directory. Log reads the Shift-JIS log the run left and turns it into UTF-8
 * for assertions.
 */
#pragma once
// Runs the program in-process, headless, in a fresh temporary program folder.
#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/program.h"
#include "platform/system/clock.h"
#include "support/stand_in_picture_pack.h"

namespace test_support {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/kestovar-test-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ShiftJisToUtf8(const std::string& sjis) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // One CP932 byte never yields more than 3 UTF-8 bytes, so this buffer cannot overflow.
    std::string out(sjis.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(sjis.data());
    size_t inLeft = sjis.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &in, &inLeft, &dst, &dstLeft);
    iconv_close(cd);
    // dstLeft is the unused tail, so this keeps only what iconv wrote.
    out.resize(out.size() - dstLeft);
    return out;
}

struct HeadlessRun {
    TempFolder folder;
    std::string commandLine;
    uint64_t frames = 60;
    std::function<void(uint64_t)> beforeFrame;
    std::function<void(uint64_t)> afterPresent;
    std::string dataFolder;  // data files are linked in from here (default: the build folder)
    std::string replayFile;  // played instead of the opening, as `kestovar --replay FILE`
    std::unique_ptr<platform::Clock> clock;  // default: a virtual clock from 0
    // A simulated display (see ProgramOptions).
    double displayRefreshHz = 0;
    bool displayVsync = false;
    std::function<void()> presentWait;

    int Run() {
        std::string registry = folder / "registry.sqlite3";
        // The variable is overwritten, so each run gets a registry of its own in its folder.
        setenv("KESTOVAR_REGISTRY", registry.c_str(), 1);
        LinkDataFiles();
        char cwd[4096];
        // The working directory is saved so it can be restored after the run, keeping relative
        // paths in later tests as before.
        if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
        ProgramOptions options;
        options.commandLine = commandLine;
        options.programFile = folder / "kestovar";
        options.headless = true;
        // The clock is moved out, so a second Run falls back to a fresh virtual clock.
        options.clock = clock ? std::move(clock) : platform::Clock::Virtual();
        options.displayRefreshHz = displayRefreshHz;
        options.displayVsync = displayVsync;
        options.presentWait = presentWait;
        options.instanceDir = folder.path();
        options.replayFile = replayFile;
        options.beforeFrame = beforeFrame;
        options.afterPresent = afterPresent;
        uint64_t limit = frames;
        // The limit is captured by value, and the program keeps going while the frame number stays
        // below it.
        options.afterFrame = [limit](uint64_t frame) { return frame < limit; };
        int code = RunProgram(std::move(options));
        if (cwd[0] && chdir(cwd) != 0) {
        }
        return code;
    }

    std::string Log() const { return ShiftJisToUtf8(ReadFile(folder / "kestovarTrial.log")); }

private:
    void LinkDataFiles() {
        namespace fs = std::filesystem;
        // An empty dataFolder means the current directory, which is normally the build folder.
        std::string from = dataFolder.empty() ? fs::current_path().string() : dataFolder;
        std::error_code ignored;
        for (const char* name : {"kvdata01_trial.dat", "kvdata02.dat", "kvdata03.m", "kvdata04.m", "kvdata05.m",
                                 "kvdata06.m", "kvdata03.mx", "kvdata04.mx", "kvdata05.mx", "kvdata06.mx"})
            if (fs::exists(from + "/" + name)) fs::create_symlink(from + "/" + name, folder / name, ignored);
        // A build without the picture content still starts: stand-in pictures take its place.
        if (!fs::exists(folder / "kvdata01_trial.dat")) WriteStandInPicturePack(folder / "kvdata01_trial.dat");
    }
};

}  // namespace test_support
