// Registry values of any type and any data, read back the way the game reads them: REGA's
// ValueExistA, ReadStringA and ReadIntegerA against a plain model of their conversions, then the
// whole start-up reader, whose settings must stay within their meanings.
//
// Input: records of [name byte][type byte][length, 2 bytes little-endian][data] until the input
// ends. The name byte picks one of the game's value names (or an unknown one), the type byte is
// used as it is (so unknown types come up too). A later record of the same name replaces the
// earlier one.
#include <strings.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/debug_log.h"
#include "services/rega.h"
#include "services/settings.h"
#include "services/settings_io.h"
#include "services/ranking_table.h"
#include "platform/dialogs/message_box.h"
#include "platform/system/registry_store.h"

namespace {

namespace names = settings_names;

const char* const kNames[] = {names::kProgramFile, names::kNoDirectInput, names::kNoSE, names::kNoBGM,
                              names::kButtons,     names::k30fps,         names::kCpuIdle, names::kNoOpeningDialog,
                              names::kWindowed,    names::kScoredata,     names::kDemowait, names::kEnableDebugWrite,
                              "BWINDOWED",         "unknown"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

std::string folder;

void CleanUp() {
    std::remove((folder + "/registry.sqlite3").c_str());
    std::remove((folder + "/" + kLogFileName).c_str());
    rmdir(folder.c_str());
}

// The documented conversions, written out plainly: text that is a whole decimal number (a sign
// or a digit first, then digits only; a lone sign is 0), saturated to 32 bits; the first four
// bytes little-endian or reversed; anything else keeps the default.
int32_t ModelInteger(const platform::RegistryValue& v, int32_t fallback) {
    const std::vector<uint8_t>& d = v.data;
    switch (v.type) {
    case platform::kRegSz:
    case platform::kRegExpandSz:
    case platform::kRegMultiSz: {
        std::string text;
        for (uint8_t c : d) {
            if (c == 0) break;
            text.push_back(static_cast<char>(c));
        }
        if (text.empty()) return fallback;
        size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
        for (size_t j = i; j < text.size(); ++j)
            if (text[j] < '0' || text[j] > '9') return fallback;
        long double value = 0;
        for (size_t j = i; j < text.size(); ++j) value = value * 10 + (text[j] - '0');
        if (text[0] == '-') value = -value;
        if (value > 2147483647.0L) return 2147483647;
        if (value < -2147483648.0L) return -2147483647 - 1;
        return static_cast<int32_t>(value);
    }
    case platform::kRegDword:
    case platform::kRegBinary:
    case platform::kRegQword:
    case platform::kRegDwordBigEndian: {
        uint8_t b[4] = {};
        for (size_t i = 0; i < 4 && i < d.size(); ++i) b[i] = d[i];
        if (v.type == platform::kRegDwordBigEndian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
    }
    default: return fallback;
    }
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every input writes a database: in memory-backed /dev/shm the fuzzer runs many times faster.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/kvregistry_fuzz_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The log, should a stored switch turn it on, lands in this folder too.
    if (!mkdtemp(name.data()) || chdir(name.data()) != 0) std::abort();
    folder = name.data();
    platform::SetRegistryDatabasePath(folder + "/registry.sqlite3");
    // The readers used in order never warn; a box would mean misuse inside the class.
    platform::SetMessageBoxObserver([](const platform::MessageBoxRequest& r, platform::MessageResult) -> platform::MessageResult {
        std::fprintf(stderr, "unexpected box: %s\n", r.text.c_str());
        std::abort();
    });
    std::atexit(CleanUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The values as the store should hold them afterwards (case-blind names, last write wins).
    std::map<std::string, platform::RegistryValue> stored;
    {
        std::unique_ptr<platform::RegistryStore> key = platform::RegistryStore::OpenKey(kRegistryKeyPath);
        if (!key) std::abort();
        for (size_t at = 0; at + 4 <= size;) {
            const std::string name = kNames[data[at] % kNameCount];
            platform::RegistryValue value;
            value.type = data[at + 1];
            const size_t length = std::min<size_t>(data[at + 2] | data[at + 3] << 8, size - at - 4);
            value.data.assign(data + at + 4, data + at + 4 + length);
            at += 4 + length;
            if (!key->Set(name, value.type, value.data)) std::abort();
            for (auto it = stored.begin(); it != stored.end();)
                it = SameName(it->first, name) ? stored.erase(it) : std::next(it);
            stored[name] = value;
        }
        if (!key->Close()) std::abort();
    }

    {
        REGA reg;
        if (!reg.OpenKey()) std::abort();
        for (const auto& [name, value] : stored) {
            if (reg.ValueExistA(name.c_str()) != static_cast<int32_t>(value.data.size())) std::abort();
            for (int32_t fallback : {0, 30, -7})
                if (reg.ReadIntegerA(name.c_str(), fallback) != ModelInteger(value, fallback)) std::abort();
            for (uint32_t room : {0u, 1u, 16u, 1080u}) {
                std::vector<uint8_t> buffer(room + 1, 0xAA);
                const bool read = reg.ReadStringA(name.c_str(), buffer.data(), room);
                if (read != (value.data.size() <= room)) std::abort();
                if (read && !std::equal(value.data.begin(), value.data.end(), buffer.begin())) std::abort();
                if (!read && room > 0 && buffer[0] != 0) std::abort();
                if (buffer[room] != 0xAA) std::abort();  // never a byte past the room given
            }
        }
        if (!reg.CloseKey()) std::abort();
    }

    // The start-up reader over the same values: every flag 0 or 1, a wait that is never 0, the
    // ranking the stored block when it fits.
    Settings = SettingsRecord{};
    std::memset(rankingTable, 0x5C, sizeof rankingTable);
    debugLevel = 0;
    if (!ReadSettingsAtStartup(folder + "/kestovar")) std::abort();
    for (uint8_t flag : {Settings.NoDirectInput, Settings.NoSE, Settings.NoBGM, Settings.fps30, Settings.CpuIdle,
                         Settings.noOpeningDialog, Settings.bWindowed})
        if (flag > 1) std::abort();
    if (Settings.demowait == 0) std::abort();
    for (const auto& [name, value] : stored) {
        if (SameName(name, names::kScoredata) && value.data.size() <= sizeof rankingTable &&
            !std::equal(value.data.begin(), value.data.end(), reinterpret_cast<const uint8_t*>(rankingTable)))
            std::abort();
        if (SameName(name, names::kWindowed) && Settings.bWindowed != (ModelInteger(value, 0) == 1)) std::abort();
    }
    debugLevel = 0;
    logStarted = 0;

    // Next input starts from an empty key.
    std::unique_ptr<platform::RegistryStore> key = platform::RegistryStore::OpenKey(kRegistryKeyPath);
    if (!key) std::abort();
    if (auto all = key->Enumerate())
        for (const platform::NamedRegistryValue& v : *all) key->Delete(v.name);
    key->Close();
    return 0;
}
