#pragma once
// What the server decides about a submitted replay and a new player's name before anything is
// played or stored: pure functions of the bytes, shared by the workers, the handlers and the
// fuzz target.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/replay_file.h"

namespace server {

inline constexpr size_t kMaxBodyBytes = 64 * 1024;

// The reasons a run is rejected with; the texts are the interface (clients show or translate them).
inline constexpr const char* kReasonDamaged = "damaged";
inline constexpr const char* kReasonOtherVersion = "other version";
inline constexpr const char* kReasonImpossibleStart = "impossible start";
inline constexpr const char* kReasonResultDiffers = "result differs";
inline constexpr const char* kReasonNotAWin = "not a win";
inline constexpr const char* kReasonTooLong = "took too long";
inline constexpr const char* kReasonUnplayable = "could not be played";

struct ReplayCheck {
    const char* reason = nullptr;  // nullptr: may be played
    ReplayFileData file;           // decoded when the bytes are a well-formed replay
    bool wellFormed = false;
};

// Everything that can be judged without playing: the file's form, the start, the claimed win.
// `fingerprint` is this server's game's; 0 leaves that comparison to the playback.
ReplayCheck CheckReplay(const uint8_t* bytes, size_t size, uint64_t fingerprint);

// Empty when the start is one a real game reaches; else what is out of range (for the log).
std::string ImpossibleStart(const ReplayHeader& h);

// The bytes that identify a run: a well-formed file without the fields that do not change the
// play (the local ranking's run id and place, and the checksum over them), so the same play sent
// again, even with another run id, is the same run. Other bytes count as they are; the two kinds
// never meet (a prefix tells them apart).
std::string RunIdentity(const uint8_t* bytes, size_t size);

// A new player's name: trimmed of white space at both ends; empty answer when acceptable, else
// why not. 1 to 16 characters (code points), valid UTF-8, no control, format (invisible) or
// unassigned-looking characters.
std::string CheckPlayerName(std::string_view raw, std::string& trimmed);

}  // namespace server
