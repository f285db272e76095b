#pragma once
#include <string>

// The game's state as JSON for the headless runner: frames run, the running scene, the music
// volume, the ranking, the battle, and the exit code once the program has ended (-1 before).
std::string GameStateJson(int exitCode);
