/*
 * Writes the optional debug log. DebugLog stamps each line with the local time, converts it to
 * Shift-JIS and writes it to the log file in the current log folder. The first call of a run
 * truncates the file and writes a header with the date. Later calls append, opening and closing
 * the file for each line. DebugLogF formats first and then hands the text to DebugLog.
 */
#include "services/debug_log.h"

#include <chrono>
#include <memory>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/system/text_encoding.h"
#include "services/file_locations.h"

uint8_t debugLevel = 0;
// Also set when the first open fails, so later lines try appending instead of truncating.
uint8_t logStarted = 0;

namespace {

LogClockReading ReadLocalClock() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds are the remainder of the epoch count, the part the whole seconds above drop.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            static_cast<int>(ms)};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string FormatLogHeader(const LogClockReading& now) {
    char buffer[64];
    // The date fields are padded with spaces, not zeros: month 3 prints as " 3".
    std::snprintf(buffer, sizeof buffer, "[%4d/%2d/%2d]\r\n", now.year, now.month, now.day);
    return platform::Utf8ToShiftJis("KESTOVAR 体験版 Starting... ") + buffer;
}

std::string FormatLogLine(const LogClockReading& now, const char* message) {
    char stamp[32];
    // Only the hour is space-padded: 9:05:07 and 42 ms give "[ 9:05:07.042] ".
    std::snprintf(stamp, sizeof stamp, "[%2d:%02d:%02d.%03d] ", now.hour, now.minute, now.second, now.millisecond);
    return stamp + platform::Utf8ToShiftJis(message ? message : "(null)") + "\r\n";
}

const char* DebugLog(const char* message) {
    // Even when logging is off, the argument comes back unchanged, so wrapping expressions keep
    // working.
    if (debugLevel == 0) return message;
    LogClockReading now = ReadLocalClock();
    std::unique_ptr<std::FILE, FileCloser> file;
    const std::string& folder = CurrentFileLocations().logFolder;
    std::string path = folder.empty() ? std::string(kLogFileName) : folder + "/" + kLogFileName;
    if (logStarted == 0) {
        if (!folder.empty()) MakeFolders(folder);
        // Opened and closed for every line so that everything before a crash is on disk.
        file.reset(std::fopen(path.c_str(), "wb"));
        if (file) {
            std::string header = FormatLogHeader(now);
            std::fwrite(header.data(), 1, header.size(), file.get());
        }
        logStarted = 1;
    } else {
        file.reset(std::fopen(path.c_str(), "ab"));
    }
    if (file) {
        std::string line = FormatLogLine(now, message);
        std::fwrite(line.data(), 1, line.size(), file.get());
    }
    return message;
}

void DebugLogF(const char* format, ...) {
    if (debugLevel == 0) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 bytes is cut there; the level is checked first so nothing is formatted
    // while logging is off.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DebugLog(buffer);
}
