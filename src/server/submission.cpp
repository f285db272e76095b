#include "server/submission.h"

#include <cstring>
#include <vector>

namespace server {

namespace {

// Offsets of the fields that never change the play (see game/replay_file.h).
constexpr size_t kRunIdAt = 20, kPlaceAt = 53, kChecksumAt = 72;

// One code point from UTF-8, or -1 for a malformed, overlong or surrogate sequence.
long NextCodePoint(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    int extra;
    long cp;
    if (c < 0x80) {
        ++i;
        return c;
    } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, cp = c & 0x07;
    } else {
        return -1;
    }
    if (i + size_t(extra) >= s.size()) return -1;
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    static constexpr long kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += size_t(extra) + 1;
    return cp;
}

bool IsSpace(long cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

// Characters that show nothing or change how others show: a name made of them could pass for
// another player's.
bool IsInvisibleOrControl(long cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    static constexpr long kRanges[][2] = {
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F}, {0x2800, 0x2800},
        {0x3164, 0x3164}, {0xE000, 0xF8FF}, {0xFDD0, 0xFDEF}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
        {0xF0000, 0x10FFFF}};
    for (const auto& r : kRanges)
        if (cp >= r[0] && cp <= r[1]) return true;
    return (cp & 0xFFFE) == 0xFFFE;  // the noncharacters at the end of every plane
}

}  // namespace

std::string ImpossibleStart(const ReplayHeader& h) {
    // The ranges are those the play scene can leave at a stage's start: a game begins with score
    // 0, three spare lives and the first extra life at 50,000; a stage (or its retry after a lost
    // life) begins with what the stages before left. Extra lives stop at four, the score at
    // 9,999,999, and the next extra life moves on by 50,000 until it passes that cap.
    if (h.flags & ~(kReplayHalfRate | kReplayCovered | kReplayShotHeld)) return "unknown flags";
    if (h.score > 9999999) return "score";
    if (h.stock < 0 || h.stock > 4) return "spare lives";
    if (h.nextExtend < 50000 || h.nextExtend > 10000000 || h.nextExtend % 50000 != 0) return "next extra life";
    // The counters: the battle's frame counter wraps after 359, the scrolls at the screen's
    // width, the heroine's blink after 303.
    if (h.frameCounter < 0 || h.frameCounter > 359) return "frame counter";
    if (h.bgScroll < 0 || h.bgScroll > 640 || h.overlayScroll < 0 || h.overlayScroll > 640) return "scroll";
    if (h.headBlinkCounter < 0 || h.headBlinkCounter > 303) return "blink counter";
    return "";
}

ReplayCheck CheckReplay(const uint8_t* bytes, size_t size, uint64_t fingerprint) {
    ReplayCheck c;
    if (size > kMaxBodyBytes || DecodeReplay(bytes, size, c.file) != ReplayError::Ok) {
        c.reason = kReasonDamaged;
        return c;
    }
    c.wellFormed = true;
    const ReplayHeader& h = c.file.header;
    if (fingerprint != 0 && h.fingerprint != fingerprint) c.reason = kReasonOtherVersion;
    else if (!ImpossibleStart(h).empty()) c.reason = kReasonImpossibleStart;
    else if (h.outcome != kReplayWon) c.reason = kReasonNotAWin;
    return c;
}

std::string RunIdentity(const uint8_t* bytes, size_t size) {
    ReplayFileData file;
    if (size > kMaxBodyBytes || DecodeReplay(bytes, size, file) != ReplayError::Ok)
        return "raw:" + std::string(reinterpret_cast<const char*>(bytes), size);
    std::string s = "replay:" + std::string(reinterpret_cast<const char*>(bytes), size);
    const size_t at = 7;
    std::memset(&s[at + kRunIdAt], 0, 8);
    s[at + kPlaceAt] = 0;
    std::memset(&s[at + kChecksumAt], 0, 4);
    return s;
}

std::string CheckPlayerName(std::string_view raw, std::string& trimmed) {
    trimmed.clear();
    std::vector<std::pair<size_t, size_t>> chars;  // byte range of each code point
    for (size_t i = 0; i < raw.size();) {
        const size_t start = i;
        const long cp = NextCodePoint(raw, i);
        if (cp < 0) return "the name is not valid UTF-8";
        if (IsInvisibleOrControl(cp)) return "the name holds a control or invisible character";
        chars.emplace_back(start, i);
    }
    size_t first = 0, last = chars.size();
    auto spaceAt = [&](size_t k) {
        size_t i = chars[k].first;
        return IsSpace(NextCodePoint(raw, i));
    };
    while (first < last && spaceAt(first)) ++first;
    while (last > first && spaceAt(last - 1)) --last;
    if (last - first < 1) return "the name is empty";
    if (last - first > 16) return "the name is longer than 16 characters";
    trimmed = std::string(raw.substr(chars[first].first, chars[last - 1].second - chars[first].first));
    return "";
}

}  // namespace server
