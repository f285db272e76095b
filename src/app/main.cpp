#include <string>

#include "app/program.h"

int main(int argc, char** argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) options.commandLine += ' ';
        options.commandLine += argv[i];
    }
    return RunProgram(std::move(options));
}
