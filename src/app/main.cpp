/*
 * Turns the command line into ProgramOptions for RunProgram, except that a lone --help or -h
 * prints the usage and returns 0. Exactly two arguments starting with --replay set the replay
 * file. Any other argument list is joined with single spaces into one commandLine string, so a
 * switch such as /d is recognised only when it is the whole line.
 */
#include <cstdio>
#include <string>

#include "app/program.h"

namespace {

// Every switch the command line knows; `kestovar --help` prints this and ends.
constexpr const char* kUsage =
    "Usage: kestovar [SWITCH]\n"
    "A single-player boss-rush shooting game. Each switch counts only as the whole command line.\n"
    "\n"
    "  /d             write the debug log kestovarTrial.log\n"
    "  /D             write the verbose debug log (also every picture loaded or released)\n"
    "  /S, /s         show the settings dialog alone, without the game window\n"
    "  /B, /b         record every presented frame as a screenshot (SS/KVSS_0000000000.bmp, ...)\n"
    "  --replay FILE  play a replay file in the game window, then go to the title\n"
    "  --help, -h     show this help and exit\n"
    "\n"
    "The first start is full screen; F1 switches between window and full screen.\n"
    "See kestovar(6) for the keys and where the game keeps its files.\n";

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // `--replay FILE` plays a replay; any other command line is the game's switches as before.
    if (argc == 3 && std::string(argv[1]) == "--replay") {
        options.replayFile = argv[2];
        return RunProgram(std::move(options));
    }
    // For example, `kestovar /d extra` becomes "/d extra", which matches no switch.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) options.commandLine += ' ';
        options.commandLine += argv[i];
    }
    return RunProgram(std::move(options));
}
