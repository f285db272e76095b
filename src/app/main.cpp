#include <string>

#include "app/program.h"

int main(int argc, char** argv) {
    ProgramOptions options;
    // `--replay FILE` plays a replay; any other command line is the game's switches as before.
    if (argc == 3 && std::string(argv[1]) == "--replay") {
        options.replayFile = argv[2];
        return RunProgram(std::move(options));
    }
    for (int i = 1; i < argc; ++i) {
        if (i > 1) options.commandLine += ' ';
        options.commandLine += argv[i];
    }
    return RunProgram(std::move(options));
}
