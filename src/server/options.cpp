/*
 * Gathers option values as name-to-text pairs: first from the command line, then from
 * KESTOVAR_SERVER_* variables for names the command line left out. It then checks each value's
 * range and stores it in Options. The command line therefore always wins over the environment, and
 * nothing is written to `o` as a number until it has passed its range check.
 */
#include "server/options.h"

#include <cstdlib>
#include <map>
#include <thread>

namespace server {

namespace {

bool ToNumber(const std::string& text, double low, double high, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The value is rejected when it is empty, has trailing text ("5s"), or is outside [low, high].
    // NaN is rejected too, because both of its comparisons are false.
    if (text.empty() || *end != '\0' || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

}  // namespace

const char* UsageText() {
    return "usage: kestovar-server --listen ADDRESS:PORT --database CONNINFO [--workers N]\n"
           "       [--http-threads N] [--runner PATH] [--game-dir DIR] [--verify-cpu-seconds S]\n"
           "       [--verify-wall-seconds S] [--verify-memory-mb MB] [--limit-requests N]\n"
           "       [--limit-runs N] [--limit-players N] [--trust-forwarded-for] [--board-cache-ms MS]\n"
           "Each option may also come from KESTOVAR_SERVER_<NAME> (--game-dir: KESTOVAR_SERVER_GAME_DIR).\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::map<std::string, std::string> given;
    bool trust = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--trust-forwarded-for") {
            trust = true;
            continue;
        }
        // Every argument except the one flag takes the next argument as its value, so a trailing
        // "--workers" with nothing after it fails.
        if (a.rfind("--", 0) != 0 || i + 1 >= args.size()) {
            error = "unknown or incomplete argument: " + a;
            return false;
        }
        // A repeated option keeps its last value.
        given[a.substr(2)] = args[++i];
    }
    // The environment fills in what the command line did not say (systemd's EnvironmentFile).
    static const char* kNames[] = {"listen", "database", "workers", "http-threads", "runner", "game-dir",
                                   "verify-cpu-seconds", "verify-wall-seconds", "verify-memory-mb",
                                   "limit-requests", "limit-runs", "limit-players", "board-cache-ms"};
    for (const char* name : kNames) {
        if (given.count(name)) continue;
        std::string env = "KESTOVAR_SERVER_";
        // Example: "verify-cpu-seconds" becomes KESTOVAR_SERVER_VERIFY_CPU_SECONDS.
        for (const char* p = name; *p; ++p) env += *p == '-' ? '_' : char(std::toupper(static_cast<unsigned char>(*p)));
        // A variable that is set but empty counts as not given.
        if (const char* v = std::getenv(env.c_str()); v && *v) given[name] = v;
    }
    // Only the exact value "1" turns the flag on; "true" or "yes" leave it off.
    if (const char* v = std::getenv("KESTOVAR_SERVER_TRUST_FORWARDED_FOR"); v && std::string(v) == "1") trust = true;
    o.trustForwardedFor = trust;
    // The map is walked in alphabetical order, so with several bad values the first one
    // alphabetically is reported. Unknown names can only come from the command line, because the
    // environment is read for known names only.
    for (const auto& entry : given) {
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        double n = 0;
        auto number = [&](double low, double high) {
            if (ToNumber(value, low, high, n)) return true;
            error = "--" + name + ": not a number from " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        };
        if (name == "listen") o.listen = value;
        else if (name == "database") o.database = value;
        else if (name == "runner") o.runner = value;
        else if (name == "game-dir") o.gameDir = value;
        else if (name == "workers") { if (!number(0, 256)) return false; o.workers = int(n); }
        else if (name == "http-threads") { if (!number(1, 1024)) return false; o.httpThreads = int(n); }
        else if (name == "verify-cpu-seconds") { if (!number(0.01, 3600)) return false; o.verifyCpuSeconds = n; }
        else if (name == "verify-wall-seconds") { if (!number(0.01, 7200)) return false; o.verifyWallSeconds = n; }
        else if (name == "verify-memory-mb") { if (!number(0, 1 << 20)) return false; o.verifyMemoryMb = long(n); }
        else if (name == "limit-requests") { if (!number(0, 1e9)) return false; o.limitRequests = int(n); }
        else if (name == "limit-runs") { if (!number(0, 1e9)) return false; o.limitRuns = int(n); }
        else if (name == "limit-players") { if (!number(0, 1e9)) return false; o.limitPlayers = int(n); }
        else if (name == "board-cache-ms") { if (!number(0, 60000)) return false; o.boardCacheMs = int(n); }
        else {
            error = "unknown option --" + name;
            return false;
        }
    }
    if (o.database.empty()) {
        error = "--database (or KESTOVAR_SERVER_DATABASE) is required";
        return false;
    }
    // -1 survives only when workers was never given, because a given value must lie in 0 to 256.
    // It becomes the core count, or 1 when the system reports none.
    if (o.workers < 0) o.workers = int(std::max(1u, std::thread::hardware_concurrency()));
    return true;
}

}  // namespace server
