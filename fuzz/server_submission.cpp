// Request bodies of any content through the ranking server's submission path: the checks a run
// passes before it is played (the file's form, its start, its claim), the identity that finds a
// run sent twice, and a new player's body and name. Nothing may crash or read outside the input,
// and the answers must agree with each other.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "server/submission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const server::ReplayCheck check = server::CheckReplay(data, size, 0x1234);
    ReplayFileData decoded;
    const bool wellFormed = size <= server::kMaxBodyBytes && DecodeReplay(data, size, decoded) == ReplayError::Ok;
    if (check.wellFormed != wellFormed) std::abort();
    if (!wellFormed && (!check.reason || std::strcmp(check.reason, server::kReasonDamaged) != 0)) std::abort();
    if (wellFormed && !check.reason && (check.file.header.outcome != kReplayWon || check.file.header.fingerprint != 0x1234 ||
                                        !server::ImpossibleStart(check.file.header).empty()))
        std::abort();

    const std::string identity = server::RunIdentity(data, size);
    const std::string prefix = wellFormed ? "replay:" : "raw:";
    if (identity.compare(0, prefix.size(), prefix) != 0 || identity.size() != prefix.size() + size) std::abort();

    // A new player's body: a JSON object with a string name, whose checked form checks again the same.
    const auto body = nlohmann::json::parse(data, data + size, nullptr, false);
    std::string name(reinterpret_cast<const char*>(data), size);
    if (!body.is_discarded() && body.is_object() && body.contains("name") && body["name"].is_string())
        name = body["name"].get<std::string>();
    std::string trimmed, again;
    if (server::CheckPlayerName(name, trimmed).empty()) {
        if (trimmed.empty() || trimmed.size() > 64 || !server::CheckPlayerName(trimmed, again).empty() || again != trimmed)
            std::abort();
    }
    return 0;
}
