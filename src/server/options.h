#pragma once
#include <string>
#include <vector>

namespace server {

struct Options {
    std::string listen = "127.0.0.1:8080";
    std::string database;               // libpq connection string or URI
    int workers = -1;                   // -1: the number of cores; 0: none (accepts runs only)
    int httpThreads = 64;               // one per open connection (keep-alive holds one)
    std::string runner;                 // kestovar-headless; default beside the server
    std::string gameDir;                // the game's data files; default the runner's own
    double verifyCpuSeconds = 60;       // a stage played headless takes well under a second
    double verifyWallSeconds = 120;
    long verifyMemoryMb = 1024;
    // Abuse limits (see the README): requests per address a minute, runs per token a minute,
    // players per address an hour; 0 switches one off.
    int limitRequests = 600;
    int limitRuns = 30;
    int limitPlayers = 10;
    bool trustForwardedFor = false;     // behind a reverse proxy: the client's address from it
    int boardCacheMs = 1000;            // boards are read far more often than runs are verified
};

// From the command line, then KESTOVAR_SERVER_* environment variables for what it left out.
// False with `error` set on a bad argument.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error);
const char* UsageText();

}  // namespace server
