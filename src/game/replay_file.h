#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A stage's recording as a file: a fixed little-endian header, then the inputs as codes.
//
//   offset size  field
//        0    8  magic "KVREPLAY"
//        8    2  format version (kReplayFormatVersion)
//       10    2  flags: 1 half-rate option on, 2 screen covered at the first frame,
//                4 shot button held when the stage began
//       12    8  fingerprint (game version and the picture sizes the hit tests use)
//       20    8  run id (names a ranking entry's replay; 0 for none)
//       28    2  course          30  2  stage (0-based)
//       32    4  score at start  36  2  spare lives at start
//       38    2  battle frame counter at start (0..359)
//       40    4  score of the next extra life
//       44    2  background scroll   46  2  overlay scroll
//       48    4  head blink counter
//       52    1  outcome (kReplay...)  53  1  ranking place made (0-4, 255 none)
//       54    2  reserved, 0
//       56    4  battle total         60  2  seconds left   62  2  life left
//       64    4  frames recorded
//       68    4  number of code bytes
//       72    4  CRC-32 of every other byte of the file (this field counted as zero)
//       76       codes, one byte each: 0bbbbbbb is one frame with the input bits b;
//                1nnnnnnn is n+1 frames, each a copy of the frame two before it (the frames
//                before the first count as no input). A held input and a tapped button (on one
//                frame, off the next) both cost one byte per 128 frames.
//
// Input bits: 1 up, 2 down, 4 left, 8 right, 16 shot, 32 pause, 64 Ctrl (the dialogue's race).
inline constexpr char kReplayMagic[8] = {'K', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr uint16_t kReplayFormatVersion = 1;
inline constexpr size_t kReplayHeaderSize = 76;
inline constexpr uint32_t kReplayMaxCodes = 1u << 18;  // over an hour of the busiest input
inline constexpr uint8_t kReplayRepeat = 0x80;

inline constexpr uint8_t kReplayUp = 1, kReplayDown = 2, kReplayLeft = 4, kReplayRight = 8, kReplayShot = 16,
                         kReplayPause = 32, kReplayCtrl = 64;
inline constexpr uint16_t kReplayHalfRate = 1, kReplayCovered = 2, kReplayShotHeld = 4;

enum : uint8_t { kReplayUnfinished = 0, kReplayWon = 1, kReplayLost = 2, kReplayQuit = 3 };

struct ReplayHeader {
    uint16_t version = kReplayFormatVersion;
    uint16_t flags = 0;
    uint64_t fingerprint = 0;
    uint64_t runId = 0;
    int16_t course = 0;
    int16_t stage = 0;
    uint32_t score = 0;
    int16_t stock = 0;
    int16_t frameCounter = 0;
    uint32_t nextExtend = 0;
    int16_t bgScroll = 0;
    int16_t overlayScroll = 0;
    int32_t headBlinkCounter = 0;
    uint8_t outcome = kReplayUnfinished;
    uint8_t place = 255;
    uint32_t total = 0;
    int16_t seconds = 0;
    int16_t life = 0;
    uint32_t frames = 0;
    uint32_t codeCount = 0;
};

// Why a file was refused; kReplayOk when it was not.
enum class ReplayError { Ok, Unreadable, TooShort, Magic, FutureVersion, BadVersion, TooLong, Cut, Checksum, BadRuns };

// A file read whole into memory (before a playback, never during a fight).
struct ReplayFileData {
    ReplayHeader header;
    std::vector<uint8_t> codes;
};

// Reads the codes frame by frame.
struct ReplayCursor {
    size_t at = 0;
    uint8_t repeatLeft = 0;
    uint8_t history[2] = {0, 0};  // the last frame, the one before it
    // False when the codes have run out.
    bool Next(const uint8_t* codes, size_t count, uint8_t& bits);
};

// Writes the codes frame by frame into a fixed buffer; false when it is full.
struct ReplayEncoder {
    uint8_t history[2] = {0, 0};
    bool Add(uint8_t bits, uint8_t* codes, uint32_t capacity, uint32_t& count);
};

std::vector<uint8_t> EncodeReplay(const ReplayHeader& header, const uint8_t* codes, size_t codeCount);
ReplayError DecodeReplay(const uint8_t* bytes, size_t size, ReplayFileData& out);
ReplayError ReadReplayFile(const std::string& path, ReplayFileData& out);
// Written through a temporary file, so a reader never sees half a file.
bool WriteReplayFile(const std::string& path, const ReplayHeader& header, const uint8_t* codes, size_t codeCount);

// The player's message for a refusal (Japanese, like the game's other messages).
const char* ReplayErrorText(ReplayError error);
// The message for a file made by another version of the game or with other pictures.
const char* ReplayFingerprintText();
uint32_t ReplayCrc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);
