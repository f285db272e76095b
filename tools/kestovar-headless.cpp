// Runs the real game without a display or sound card, in virtual time, as fast as the machine
// allows: scripted keys, screenshots, audio capture and a state report for tests and bug reports.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/program.h"
#include "app/state_report.h"
#include "game/replay.h"
#include "graphics/display.h"
#include "platform/system/clock.h"
#include "platform/input/event_pump.h"
#include "platform/video/image_file.h"
#include "platform/input/scripted_input.h"
#include "platform/system/system_info.h"

namespace {

// Parsed command line, where an empty string means the option was not given and frames of -1 means
// no frame limit. shots maps a frame number to every file asked for at that frame, so repeated
// --shot options for one frame all get saved.
struct RunnerOptions {
    std::string dir;
    std::string registry;
    long long frames = -1;
    std::string inputFile;
    std::map<uint64_t, std::vector<std::string>> shots;
    std::string audioFile;
    std::string stateFile;
    bool realtime = false;
    std::string instanceDir;
    std::string commandLine;
    std::string replayFile;
    std::string recordDir;
    std::string hashFile;
    bool json = false;
};

// Returns 2, the same code main uses when the input script cannot be loaded or the hash file
// cannot be written.
int Usage() {
    std::fprintf(stderr,
                 "usage: kestovar-headless [--dir DIR] [--registry FILE] [--frames N] [--input FILE]\n"
                 "                         [--shot N:FILE]... [--audio FILE] [--state FILE] [--realtime]\n"
                 "                         [--instance-dir DIR] [--replay FILE] [--record DIR]\n"
                 "                         [--hashes FILE] [--json] [-- PROGRAM ARGUMENTS]\n");
    return 2;
}

// Returns false on an unknown option or an option that lacks its value, and main then prints the
// usage. A repeated option overwrites the earlier one, except --shot, which accumulates.
bool ParseArguments(int argc, char** argv, RunnerOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the following argument by advancing i, so the loop does not read that value as
        // an option; fails when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        // Everything after "--" is joined with single spaces into the game's command line, e.g.
        // "-- a b" gives "a b"; returning here keeps those words from being parsed as options.
        if (a == "--") {
            for (int j = i + 1; j < argc; ++j) {
                if (j > i + 1) o.commandLine += ' ';
                o.commandLine += argv[j];
            }
            return true;
        } else if (a == "--dir") {
            if (!value(o.dir)) return false;
        } else if (a == "--registry") {
            if (!value(o.registry)) return false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // atoll gives 0 for text that is not a number; any negative value means no limit.
            o.frames = std::atoll(v.c_str());
        } else if (a == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (a == "--shot") {
            if (!value(v)) return false;
            // Only the first colon splits the text, so "120:a:b.png" saves frame 120 to "a:b.png";
            // strtoull stops at the colon by itself.
            size_t colon = v.find(':');
            if (colon == std::string::npos) return false;
            o.shots[std::strtoull(v.c_str(), nullptr, 10)].push_back(v.substr(colon + 1));
        } else if (a == "--audio") {
            if (!value(o.audioFile)) return false;
        } else if (a == "--state") {
            if (!value(o.stateFile)) return false;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return false;
        } else if (a == "--record") {
            if (!value(o.recordDir)) return false;
        } else if (a == "--hashes") {
            if (!value(o.hashFile)) return false;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--instance-dir") {
            if (!value(o.instanceDir)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Resolves a relative path against the working directory at start-up, before RunProgram runs. An
// empty path stays empty so "not given" checks still work, and a failing getcwd leaves the path as
// given.
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// Global rather than captured because replayFrameHook takes a plain function, WriteFrameHash; it
// stays null unless --hashes was given.
FILE* hashOut = nullptr;

// Writes one line per frame: the frame number within the stage, then the battle state hash as 16
// hex digits.
void WriteFrameHash(uint32_t frameInStage) {
    if (hashOut) std::fprintf(hashOut, "%u %016llx\n", frameInStage, static_cast<unsigned long long>(BattleStateHash()));
}

// Any code other than won, lost or quit, including a run that never ended, prints as "unfinished".
const char* OutcomeName(uint8_t outcome) {
    switch (outcome) {
    case kReplayWon: return "won";
    case kReplayLost: return "lost";
    case kReplayQuit: return "quit";
    default: return "unfinished";
    }
}

// Called only for a refused playback, so a file that reads with Ok but was still refused is
// labelled "fingerprint". The final return covers values outside the listed enumerators.
const char* RefusalName(ReplayError error) {
    switch (error) {
    case ReplayError::Ok: return "fingerprint";
    case ReplayError::Unreadable: return "unreadable";
    case ReplayError::TooShort: return "too short";
    case ReplayError::Magic: return "not a replay";
    case ReplayError::FutureVersion: return "later format";
    case ReplayError::BadVersion: return "bad version";
    case ReplayError::TooLong: return "too long";
    case ReplayError::Cut: return "cut";
    case ReplayError::Checksum: return "checksum";
    case ReplayError::BadRuns: return "bad fields";
    }
    return "bad fields";
}

// One JSON object for programs (the ranking server): what was played, and whether it matched.
void PrintReplayJson(const std::string& file, bool same) {
    // The playback report holds only a refused flag, so the file is read again to name the reason.
    const ReplayPlaybackReport& r = replayReport;
    if (r.refused) {
        ReplayFileData data;
        std::printf("{\"result\": \"refused\", \"refusal\": \"%s\"}\n", RefusalName(ReadReplayFile(file, data)));
        return;
    }
    // The stage is printed counting from 1.
    const ReplayHeader& h = LoadedReplayHeader();
    std::printf("{\"result\": \"%s\", \"finished\": %s, \"course\": %d, \"stage\": %d, \"outcome\": \"%s\", "
                "\"total\": %u, \"seconds\": %d, \"life\": %d, \"score\": %u, \"frames\": %u}\n",
                same ? "reproduced" : "differs", r.finished ? "true" : "false", h.course, r.stage + 1,
                OutcomeName(r.outcome), r.total, r.seconds, r.life, r.score, r.frames);
}

// The playback's result; 0 when it ended as recorded, 4 when it did not (the game has changed
// or the run was not reproducible), 3 when the file was refused.
int ReportReplay(int exitCode, const RunnerOptions& o) {
    // Every recorded result field must match for "same", and so must a finished playback. The
    // score is printed but not compared.
    const ReplayPlaybackReport& r = replayReport;
    const ReplayHeader& h = LoadedReplayHeader();
    const bool same = !r.refused && r.finished && r.outcome == h.outcome && r.total == h.total &&
                      r.seconds == h.seconds && r.life == h.life && r.frames == h.frames;
    // The JSON is printed before the refusal return, so refused files also get their object.
    if (o.json) PrintReplayJson(AbsolutePath(o.replayFile), same);
    // A nonzero code from the program takes precedence over 3.
    if (r.refused) return exitCode == 0 ? 3 : exitCode;
    // With --json, nothing else is printed from here.
    if (!o.json) {
        std::printf("replay: stage %d %s total %u seconds %d life %d score %u frames %u\n", r.stage + 1,
                    OutcomeName(r.outcome), r.total, r.seconds, r.life, r.score, r.frames);
        if (!same)
            std::printf("replay: recorded stage %d %s total %u seconds %d life %d frames %u: not reproduced\n",
                        h.stage + 1, OutcomeName(h.outcome), h.total, h.seconds, h.life, h.frames);
    }
    // The program's own error wins, then 0 for reproduced or 4 for differing.
    return exitCode != 0 ? exitCode : same ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    RunnerOptions o;
    if (!ParseArguments(argc, argv, o)) return Usage();

    platform::InputScript script;
    // A bad script stops the run before the environment or a temporary folder is touched.
    if (!o.inputFile.empty()) {
        std::string error;
        if (!platform::LoadInputScript(o.inputFile, script, error)) {
            std::fprintf(stderr, "kestovar-headless: %s\n", error.c_str());
            return 2;
        }
    }
    // By default, the folder holding this runner's executable; it supplies the program file, the
    // default registry and the default replay folder.
    std::string dir = o.dir.empty() ? platform::FolderOf(platform::ProgramFilePath()) : AbsolutePath(o.dir);
    // Never the player's own settings and ranking: without --registry a file in the program's
    // folder stands in (unless KESTOVAR_REGISTRY names one).
    if (!o.registry.empty()) setenv("KESTOVAR_REGISTRY", AbsolutePath(o.registry).c_str(), 1);
    else setenv("KESTOVAR_REGISTRY", (dir + "/headless-registry.sqlite3").c_str(), 0);
    // Every output path is made absolute here, before the game starts.
    std::string stateFile = AbsolutePath(o.stateFile);
    for (auto& [frame, files] : o.shots)
        for (std::string& f : files) f = AbsolutePath(f);

    // A private lock folder unless the caller wants two runs to meet (the single-copy tests).
    std::string instanceDir = o.instanceDir;
    // If mkdtemp fails, both strings stay empty, and the cleanup at the end is skipped.
    std::string privateDir;
    if (instanceDir.empty()) {
        char pattern[] = "/tmp/kestovar-headless-XXXXXX";
        if (mkdtemp(pattern)) privateDir = instanceDir = pattern;
    }

    ProgramOptions options;
    options.commandLine = o.commandLine;
    options.programFile = dir + "/kestovar";
    options.headless = true;
    // Virtual time unless --realtime is given.
    options.clock = o.realtime ? platform::Clock::Real() : platform::Clock::Virtual();
    options.instanceDir = instanceDir;
    options.audioCapture = AbsolutePath(o.audioFile);
    // The runner records only when asked to, and only into the folder named.
    options.recordReplays = !o.recordDir.empty();
    // The folder is filled in even when recording is off.
    options.replayFolder = o.recordDir.empty() ? dir + "/headless-replays" : AbsolutePath(o.recordDir);
    options.replayFile = AbsolutePath(o.replayFile);
    // A replay is checked fastest undrawn: the battle runs the same whether it is drawn or not.
    options.drawNothing = !o.replayFile.empty() && o.shots.empty();
    // The file is opened before the run so the hook can write from the first frame; the hook is
    // installed only on success.
    if (!o.hashFile.empty()) {
        hashOut = std::fopen(AbsolutePath(o.hashFile).c_str(), "w");
        if (!hashOut) {
            std::fprintf(stderr, "kestovar-headless: cannot write %s\n", o.hashFile.c_str());
            return 2;
        }
        replayFrameHook = WriteFrameHash;
    }

    // Lives outside the lambda so its value carries from one frame's call to the next.
    uint64_t scriptLine = 0;
    options.beforeFrame = [&](uint64_t frame) {
        // Set again on every frame while any shot is wanted; pDevice can still be null on early
        // frames.
        if (!o.shots.empty() && pDevice) pDevice->SetCaptureFrames(true);
        // The script is given frame + 1, not frame.
        platform::ApplyInputScript(script, frame + 1, scriptLine);
    };
    options.afterPresent = [&](uint64_t frame) {
        auto it = o.shots.find(frame);
        // Frames without a requested shot cost nothing; the picture is read once and saved to each
        // file, and a failed save is reported but does not stop the run.
        if (it == o.shots.end() || !pDevice) return;
        platform::ImagePixels image;
        if (!pDevice->ReadPresentedFrame(image)) return;
        for (const std::string& file : it->second)
            if (!platform::SaveImageFile(image, file))
                std::fprintf(stderr, "kestovar-headless: cannot write %s\n", file.c_str());
    };
    const bool replaying = !o.replayFile.empty();
    // Returns whether to keep running. It stops once a replay has finished; otherwise, with
    // --frames 100, it returns true for frames 0 to 99 and false at 100.
    options.afterFrame = [&](uint64_t frame) {
        if (replaying && replayReport.finished) return false;
        return o.frames < 0 || frame < static_cast<uint64_t>(o.frames);
    };

    int exitCode = RunProgram(std::move(options));
    platform::ReleaseScriptedPads();
    // The hash file is closed before the report, so its lines are complete when the result is
    // printed.
    if (hashOut) std::fclose(hashOut);
    if (replaying) exitCode = ReportReplay(exitCode, o);

    // Written after ReportReplay so the report carries the final exit code.
    if (!stateFile.empty()) {
        std::ofstream out(stateFile, std::ios::binary);
        out << GameStateJson(exitCode);
    }
    // The lock file is removed first because rmdir only removes an empty folder.
    if (!privateDir.empty()) {
        std::remove((privateDir + "/kestovar.lock").c_str());
        rmdir(privateDir.c_str());
    }
    return exitCode;
}
