#pragma once
#include <cstdint>
#include <string>

// 0 = no log, 1 = normal, 2 = verbose (per-picture lines).
extern uint8_t debugLevel;
// Set once the first line of this run has been written (that line truncates the file).
extern uint8_t logStarted;

inline constexpr const char* kLogFileName = "kestovarTrial.log";

// Writes one timestamped line (converted to Shift-JIS, CR LF) when the log is on and returns its
// argument, so a caller can log a text and hand it on in one expression.
const char* DebugLog(const char* message);
inline const std::string& DebugLog(const std::string& message) {
    DebugLog(message.c_str());
    return message;
}

// printf-style convenience for lines with values; the message is formatted first and then
// written literally, so '%' in the arguments stays as it is.
void DebugLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct LogClockReading {
    int year, month, day, hour, minute, second, millisecond;
};
// The two lines' layouts, kept apart from the file so tests can check them exactly.
std::string FormatLogHeader(const LogClockReading& now);
std::string FormatLogLine(const LogClockReading& now, const char* message);
