#include "services/settings_io.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "services/debug_log.h"
#include "services/rega.h"
#include "services/settings.h"
#include "services/ranking_table.h"
#include "platform/system/registry_store.h"

namespace {

constexpr int32_t kDefaultDemowait = 30;

// Cleared when start-up could not read the store: the ranking in memory then holds only this
// run's entries, and storing it would replace the player's stored ranking with them.
bool rankingWritable = true;

void ReadFlag(REGA& reg, const char* name, uint8_t& flag) {
    if (reg.ReadIntegerA(name, 0) == 1) flag = 1;
}

// A language code as the environment writes it ("en", "pt_BR"); anything else follows the
// environment.
void ReadLanguage(REGA& reg, char (&language)[sizeof SettingsRecord::language]) {
    language[0] = '\0';
    char text[sizeof language] = {};
    if (reg.ValueExistA(settings_names::kLanguage) == -1 || !reg.ReadStringA(settings_names::kLanguage, text, sizeof text - 1))
        return;
    for (const char* c = text; *c; ++c)
        if (!std::isalpha(static_cast<unsigned char>(*c)) && *c != '_' && *c != '@') return;
    std::memcpy(language, text, sizeof text);
}

bool Worse(const RankingEntry& r, const RankingEntry& e) {
    if (r.total != e.total) return r.total < e.total;
    if (r.seconds != e.seconds) return r.seconds < e.seconds;
    return r.life < e.life;
}

// This run's entries into the stored ranking, read as start-up reads it (a value that does not
// fit counts as none), each behind the stored entries it does not beat, as a new entry goes.
void MergeIntoStoredRanking(REGA& reg) {
    static RankingEntry stored[kRankingCourses][kRankingStageSlots][kRankingPlaces];
    std::memset(stored, 0, sizeof stored);
    reg.ReadStringA(settings_names::kScoredata, stored, sizeof stored);
    for (int course = 0; course < kRankingCourses; ++course) {
        for (int stage = 0; stage < kRankingStageSlots; ++stage) {
            RankingEntry* slot = stored[course][stage];
            for (const RankingEntry& e : rankingTable[course][stage]) {
                if (e.total == 0 && e.seconds == 0 && e.life == 0) continue;  // an empty place
                int place = 0;
                while (place < kRankingPlaces && !Worse(slot[place], e)) ++place;
                if (place == kRankingPlaces) continue;
                for (int p = kRankingPlaces - 1; p > place; --p) slot[p] = slot[p - 1];
                slot[place] = e;
            }
        }
    }
    std::memcpy(rankingTable, stored, sizeof stored);
}

// A stored percentage; anything else keeps the default.
void ReadPercent(REGA& reg, const char* name, uint8_t& percent) {
    int32_t value = reg.ReadIntegerA(name, -1);
    if (value >= 0 && value <= 100) percent = static_cast<uint8_t>(value);
}

// The player's keys and pad roles. A damaged value is left for the defaults, and the log says so
// (the dialog stores only what it allows).
void ReadControls(REGA& reg) {
    namespace names = settings_names;
    Settings.Keys = DefaultKeyBindings();
    if (int size = reg.ValueExistA(names::kKeyBindings); size != -1) {
        uint8_t bytes[kLogicalInputCount * (kMaxKeysPerInput + 1)] = {};
        const bool read = size > 0 && size <= static_cast<int>(sizeof bytes) && reg.ReadStringA(names::kKeyBindings, bytes, sizeof bytes);
        if (!read || !DecodeKeyBindings(bytes, static_cast<size_t>(size), Settings.Keys)) {
            DebugLog("キー割り当ての設定が壊れているため、既定の割り当てを使います");
            std::fprintf(stderr, "kestovar: the stored %s are damaged; the default keys are used\n", names::kKeyBindings);
        }
    }
    Settings.PadButtonsStored = 0;
    if (int size = reg.ValueExistA(names::kPadButtons); size != -1) {
        uint8_t bytes[kPadRoleButtons + 1] = {};
        if (size == kPadRoleButtons && reg.ReadStringA(names::kPadButtons, bytes, sizeof bytes) &&
            ValidPadRoles(bytes, kPadRoleButtons)) {
            std::memcpy(Settings.PadButtons, bytes, kPadRoleButtons);
            Settings.PadButtonsStored = 1;
        } else {
            DebugLog("ゲームパッドのボタン割り当ての設定が壊れているため、既定の割り当てを使います");
            std::fprintf(stderr, "kestovar: the stored %s are damaged; the default pad roles are used\n", names::kPadButtons);
        }
    }
    ReadFlag(reg, names::kAutofire, Settings.Autofire);
}

}  // namespace

bool WriteControlSettings() {
    namespace names = settings_names;
    REGA reg;
    if (!reg.OpenKey()) return false;
    const std::vector<uint8_t> keys = EncodeKeyBindings(Settings.Keys);
    bool written = reg.WriteBinaryA(names::kKeyBindings, keys.data(), static_cast<uint32_t>(keys.size()));
    uint8_t roles[kPadRoleButtons];
    CurrentPadRoles(roles);
    written &= reg.WriteBinaryA(names::kPadButtons, roles, kPadRoleButtons);
    written &= reg.WriteIntegerA(names::kAutofire, Settings.Autofire);
    written &= reg.WriteIntegerA(names::kMusicVolume, Settings.MusicVolume);
    written &= reg.WriteIntegerA(names::kEffectsVolume, Settings.EffectsVolume);
    reg.CloseKey();
    return written;
}

bool WriteBgmVolumeSetting() {
    REGA reg;
    if (!reg.OpenKey()) return false;
    bool written = reg.WriteIntegerA(settings_names::kBgmVolume, Settings.BgmVolume);
    reg.CloseKey();
    return written;
}

bool ReadSettingsAtStartup(const std::string& programFile) {
    namespace names = settings_names;
    REGA reg;
    if (!reg.OpenKey()) {
        // The game goes on with its defaults; the terminal says why nothing will be remembered.
        std::fprintf(stderr, "kestovar: settings not read, %s\n", platform::RegistryLastError().c_str());
        rankingWritable = false;
        return false;
    }
    rankingWritable = true;
    reg.WriteStringA(names::kProgramFile, programFile.c_str());
    ReadFlag(reg, names::kNoDirectInput, Settings.NoDirectInput);
    ReadFlag(reg, names::kNoSE, Settings.NoSE);
    ReadFlag(reg, names::kNoBGM, Settings.NoBGM);
    if (reg.ValueExistA(names::kButtons) != -1) reg.ReadStringA(names::kButtons, Settings.Buttons, sizeof Settings.Buttons);
    ReadFlag(reg, names::k30fps, Settings.fps30);
    ReadFlag(reg, names::kCpuIdle, Settings.CpuIdle);
    ReadFlag(reg, names::kNoOpeningDialog, Settings.noOpeningDialog);
    ReadFlag(reg, names::kWindowed, Settings.bWindowed);
    ReadLanguage(reg, Settings.language);
    reg.ReadStringA(names::kScoredata, rankingTable, sizeof rankingTable);
    // Taken as unsigned: a negative count means a wait too long ever to end.
    Settings.demowait = static_cast<uint32_t>(reg.ReadIntegerA(names::kDemowait, kDefaultDemowait));
    if (Settings.demowait == 0) Settings.demowait = kDefaultDemowait;
    // A level chosen on the command line wins over the stored switch.
    if (debugLevel == 0) debugLevel = static_cast<uint8_t>(reg.ReadIntegerA(names::kEnableDebugWrite, 0) & 0xFF);
    // The display settings added since, after everything read of old.
    ReadFlag(reg, names::kNoVsync, Settings.NoVsync);
    ReadFlag(reg, names::kScalingMode, Settings.ScalingMode);
    Settings.WindowWidth = reg.ReadIntegerA(names::kWindowWidth, 0);
    Settings.WindowHeight = reg.ReadIntegerA(names::kWindowHeight, 0);
    ReadControls(reg);
    ReadPercent(reg, names::kMusicVolume, Settings.MusicVolume);
    ReadPercent(reg, names::kEffectsVolume, Settings.EffectsVolume);
    // Whole steps of the hot keys within their range; anything else is the full level.
    if (int32_t level = reg.ReadIntegerA(names::kBgmVolume, 0); level <= 0 && level >= -10000 && level % 100 == 0)
        Settings.BgmVolume = level;
    reg.CloseKey();
    return true;
}

bool WriteScoredata(ScoredataWrite how) {
    REGA reg;
    if (!reg.OpenKey()) return false;
    if (!rankingWritable && how == ScoredataWrite::kKeepStored) MergeIntoStoredRanking(reg);
    bool written = reg.WriteBinaryA(settings_names::kScoredata, rankingTable, sizeof rankingTable);
    reg.CloseKey();
    // Memory and store agree from now on.
    if (written) rankingWritable = true;
    return written;
}

bool WriteWindowedSetting() {
    REGA reg;
    if (!reg.OpenKey()) return false;
    bool written = reg.WriteIntegerA(settings_names::kWindowed, Settings.bWindowed);
    reg.CloseKey();
    return written;
}

bool WriteWindowSizeSetting() {
    REGA reg;
    if (!reg.OpenKey()) return false;
    bool written = reg.WriteIntegerA(settings_names::kWindowWidth, Settings.WindowWidth);
    written &= reg.WriteIntegerA(settings_names::kWindowHeight, Settings.WindowHeight);
    reg.CloseKey();
    return written;
}
