/*
 * Tests the settings code that reads the registry at start-up into the process-wide Settings
 * record, ranking table and debug level, and that writes parts of them back. StartupSettings
 * resets these globals around every test, so each test starts as a fresh program. The fixture's
 * database lets each test seed raw typed values with Put and inspect results with Get. The cases
 * cover how each value type is converted and which sizes are accepted. They also cover how an
 * unusable or locked database leaves the defaults and returns false without a message box, and how
 * a ranking kept during a lock is merged on a later write.
 */
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "services/debug_log.h"
#include "services/settings.h"
#include "services/settings_io.h"
#include "services/ranking_table.h"
#include "registry_fixture.h"

namespace {

namespace names = settings_names;

// Little-endian DWORD bytes, lowest byte first: Dword(257) is {1, 1, 0, 0}.
std::vector<uint8_t> Dword(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// The process-wide records start each test as a fresh program would have them.
class StartupSettings : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        // SettingsRecord{} is the record SettingsAreDefaults compares with, so assigning it,
        // together with zeroing the ranking table and debugLevel, removes what earlier tests left
        // in these globals.
        Settings = SettingsRecord{};
        std::memset(rankingTable, 0, sizeof rankingTable);
        debugLevel = 0;
    }
    void TearDown() override {
        Settings = SettingsRecord{};
        std::memset(rankingTable, 0, sizeof rankingTable);
        debugLevel = 0;
        TempRegistry::TearDown();
    }

    // The 16 bytes read here are the most that a stored Buttons value may hold.
    static std::vector<uint8_t> Buttons() { return std::vector<uint8_t>(Settings.Buttons, Settings.Buttons + 16); }

    // The buttons a first start leaves in place are 1, 1 and 3, followed by thirteen zeros.
    static std::vector<uint8_t> DefaultButtons() {
        std::vector<uint8_t> buttons(16, 0);
        buttons[0] = 1;
        buttons[1] = 1;
        buttons[2] = 3;
        return buttons;
    }

    // These raw bytes are what scoredata stores; the first-start test shows that there are 1080 of
    // them.
    static std::vector<uint8_t> RankingBytes() {
        const auto* bytes = reinterpret_cast<const uint8_t*>(rankingTable);
        return std::vector<uint8_t>(bytes, bytes + sizeof rankingTable);
    }

    static bool SettingsAreDefaults() {
        return Settings == SettingsRecord{};
    }
};

}  // namespace

// With no database yet, reading succeeds, leaves every global at its default, and stores the
// program path as text with its terminating zero.
TEST_F(StartupSettings, FirstStartCreatesTheKeyRecordsTheProgramAndKeepsDefaults) {
    EXPECT_TRUE(ReadSettingsAtStartup("/opt/kestovar/kestovar"));
    EXPECT_TRUE(SettingsAreDefaults());
    EXPECT_EQ(Settings.demowait, 30u);
    EXPECT_EQ(Buttons(), DefaultButtons());
    EXPECT_EQ(RankingBytes(), std::vector<uint8_t>(1080, 0));
    EXPECT_EQ(debugLevel, 0);
    EXPECT_TRUE(boxes.empty());

    auto program = Get(names::kProgramFile);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->type, platform::kRegSz);
    EXPECT_EQ(program->data, Text("/opt/kestovar/kestovar"));
}

// An existing program value keeps its expandable type, and only its data is replaced by the new
// path.
TEST_F(StartupSettings, ProgramFileKeepsAnExpandableType) {
    Put(names::kProgramFile, platform::kRegExpandSz, Text("$HOME/old"));
    ASSERT_TRUE(ReadSettingsAtStartup("/new/kestovar"));
    auto program = Get(names::kProgramFile);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->type, platform::kRegExpandSz);
    EXPECT_EQ(program->data, Text("/new/kestovar"));
}

// A flag is set only when its value reads as the integer 1. DWORD 257 gives 0 despite its low byte
// of 1. Text must be a plain integer, where "+1" counts but "on" and "1.0" do not. One binary byte
// counts, the big-endian type is read high byte first, and an unknown type gives 0.
TEST_F(StartupSettings, FlagIsOnExactlyWhenItsIntegerIsOne) {
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        uint8_t expected;
    };
    const Case cases[] = {
        {"dword 1", platform::kRegDword, Dword(1), 1},
        {"dword 0", platform::kRegDword, Dword(0), 0},
        {"dword 2", platform::kRegDword, Dword(2), 0},
        {"dword 257", platform::kRegDword, Dword(257), 0},
        {"text 1", platform::kRegSz, Text("1"), 1},
        {"text +1", platform::kRegSz, Text("+1"), 1},
        {"text on", platform::kRegSz, Text("on"), 0},
        {"text 1.0", platform::kRegSz, Text("1.0"), 0},
        {"binary 01", platform::kRegBinary, {1}, 1},
        {"big-endian 1", platform::kRegDwordBigEndian, {0, 0, 0, 1}, 1},
        {"unknown type", 0, Dword(1), 0},
    };
    // Member pointers let one loop check every flag, so flags and flagNames must stay in the same
    // order.
    uint8_t SettingsRecord::*flags[] = {&SettingsRecord::NoDirectInput, &SettingsRecord::NoSE,
                                        &SettingsRecord::NoBGM,         &SettingsRecord::fps30,
                                        &SettingsRecord::CpuIdle,       &SettingsRecord::noOpeningDialog,
                                        &SettingsRecord::bWindowed};
    const char* flagNames[] = {names::kNoDirectInput, names::kNoSE,
                               names::kNoBGM,         names::k30fps,
                               names::kCpuIdle,       names::kNoOpeningDialog,
                               names::kWindowed};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All seven flag values receive the case's type and bytes before a single read.
        for (const char* name : flagNames) Put(name, c.type, c.data);
        Settings = SettingsRecord{};
        ASSERT_TRUE(ReadSettingsAtStartup("/k"));
        for (auto flag : flags) EXPECT_EQ(Settings.*flag, c.expected);
    }

    // Each value reaches its own flag and no other.
    for (size_t on = 0; on < std::size(flags); ++on) {
        SCOPED_TRACE(flagNames[on]);
        for (size_t i = 0; i < std::size(flags); ++i) Put(flagNames[i], platform::kRegDword, Dword(i == on ? 1 : 0));
        Settings = SettingsRecord{};
        ASSERT_TRUE(ReadSettingsAtStartup("/k"));
        for (size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(Settings.*flags[i], i == on ? 1 : 0);
    }
}

// Buttons is taken only when it is at most 16 bytes: a full value replaces everything, 2 bytes
// replace entries 0 and 1, and 17 bytes are skipped.
TEST_F(StartupSettings, ButtonsAreReadRawOnlyWhenTheyFit) {
    std::vector<uint8_t> sixteen = {3, 1, 0, 1, 3, 0, 0, 1, 1, 1, 1, 1, 3, 3, 3, 0};
    Put(names::kButtons, platform::kRegBinary, sixteen);
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    EXPECT_EQ(Buttons(), sixteen);

    // A shorter value replaces only its own bytes.
    Settings = SettingsRecord{};
    Put(names::kButtons, platform::kRegBinary, {3, 0});
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    std::vector<uint8_t> expected = DefaultButtons();
    expected[0] = 3;
    expected[1] = 0;
    EXPECT_EQ(Buttons(), expected);

    // A longer one is not read at all, but button 1 has already lost its role.
    Settings = SettingsRecord{};
    Put(names::kButtons, platform::kRegBinary, std::vector<uint8_t>(17, 3));
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    expected = DefaultButtons();
    expected[0] = 0;
    EXPECT_EQ(Buttons(), expected);
}

// Zero and text that is not a number both read as 30. A DWORD is taken as its unsigned bits, so
// text "-2" becomes 2^32 - 2, which is 0xFFFFFFFE.
TEST_F(StartupSettings, DemowaitZeroMeansThirtyAndNegativeIsTakenUnsigned) {
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        uint32_t expected;
    };
    const Case cases[] = {
        {"zero", platform::kRegDword, Dword(0), 30},
        {"forty-five", platform::kRegDword, Dword(45), 45},
        {"minus one", platform::kRegDword, Dword(0xFFFFFFFF), 0xFFFFFFFFu},
        {"text minus two", platform::kRegSz, Text("-2"), 0xFFFFFFFEu},
        {"text twelve", platform::kRegSz, Text("12"), 12},
        {"text lone sign", platform::kRegSz, Text("-"), 30},
        {"not a number", platform::kRegSz, Text("soon"), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(names::kDemowait, c.type, c.data);
        Settings = SettingsRecord{};
        ASSERT_TRUE(ReadSettingsAtStartup("/k"));
        EXPECT_EQ(Settings.demowait, c.expected);
    }
}

// A nonzero command-line level wins; otherwise only the stored DWORD's low byte is used, so 0x102
// gives 2 and 0x100 gives 0.
TEST_F(StartupSettings, StoredDebugSwitchAppliesOnlyWhenTheCommandLineSetNone) {
    struct Case {
        uint8_t commandLineLevel;
        uint32_t stored;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 2, 2},      // verbose, although the dialog only ever stores 0 or 1
        {0, 1, 1},     {0, 0x102, 2},  // the low byte only
        {1, 2, 1},     {2, 0, 2},      {0, 0x100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.commandLineLevel) << " / " << c.stored);
        Put(names::kEnableDebugWrite, platform::kRegDword, Dword(c.stored));
        debugLevel = c.commandLineLevel;
        ASSERT_TRUE(ReadSettingsAtStartup("/k"));
        EXPECT_EQ(debugLevel, c.expected);
    }
    debugLevel = 0;
}

// Every index changes total, seconds and life, and negative values are included, so any byte lost
// or moved on the round trip shows.
TEST_F(StartupSettings, RankingRoundTripsThroughScoredata) {
    for (int course = 0; course < kRankingCourses; ++course)
        for (int stage = 0; stage < kRankingStageSlots; ++stage)
            for (int place = 0; place < kRankingPlaces; ++place) {
                RankingEntry& e = rankingTable[course][stage][place];
                e.total = 1000003u * static_cast<uint32_t>(course * 100 + stage * 10 + place + 1);
                e.seconds = static_cast<int16_t>(-course * 7 + stage);
                e.life = static_cast<int16_t>(place * 300 - 1);
            }
    const std::vector<uint8_t> saved = RankingBytes();
    // The table's bytes are stored unchanged as a binary value, and start-up reads them back byte
    // for byte.
    ASSERT_TRUE(WriteScoredata());
    auto stored = Get(names::kScoredata);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, platform::kRegBinary);
    EXPECT_EQ(stored->data, saved);

    std::memset(rankingTable, 0, sizeof rankingTable);
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    EXPECT_EQ(RankingBytes(), saved);
}

// 1081 bytes, one more than the table holds, are ignored; 8 bytes overwrite only the first 8 and
// leave the rest zero.
TEST_F(StartupSettings, ScoredataOfTheWrongSizeIsReadOnlyWhenItFits) {
    Put(names::kScoredata, platform::kRegBinary, std::vector<uint8_t>(1081, 0x11));
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    EXPECT_EQ(RankingBytes(), std::vector<uint8_t>(1080, 0));

    Put(names::kScoredata, platform::kRegBinary, std::vector<uint8_t>(8, 0x22));
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    std::vector<uint8_t> expected(1080, 0);
    std::fill(expected.begin(), expected.begin() + 8, 0x22);
    EXPECT_EQ(RankingBytes(), expected);
}

// The window mode is written as a 4-byte little-endian DWORD, either 1 or 0.
TEST_F(StartupSettings, WindowModeIsStoredAsDword) {
    Settings.bWindowed = 1;
    ASSERT_TRUE(WriteWindowedSetting());
    auto value = Get(names::kWindowed);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, platform::kRegDword);
    EXPECT_EQ(value->data, Dword(1));
    Settings.bWindowed = 0;
    ASSERT_TRUE(WriteWindowedSetting());
    EXPECT_EQ(Get(names::kWindowed)->data, Dword(0));
}

// A database that cannot be used behaves as a key that does not open: defaults, nothing saved,
// the user's file as it was, and no warning box (the callers skip their work quietly).
TEST_F(StartupSettings, UnusableDatabaseGivesDefaultsAndSavesNothing) {
    // There are three unusable paths: a text file, a file placed under a regular file, and the
    // test folder itself. Both writes must return false even with a nonzero ranking entry in
    // place.
    const std::string notes = "my notes, not a database\n";
    WriteFileBytes(folder + "/notes", notes);
    WriteFileBytes(folder + "/plain", "x");
    const std::string candidates[] = {folder + "/notes", folder + "/plain/registry.sqlite3", folder};
    for (const std::string& candidate : candidates) {
        SCOPED_TRACE(candidate);
        platform::SetRegistryDatabasePath(candidate);
        Settings = SettingsRecord{};
        debugLevel = 0;
        EXPECT_FALSE(ReadSettingsAtStartup("/k"));
        EXPECT_TRUE(SettingsAreDefaults());
        rankingTable[0][0][0].total = 500;
        EXPECT_FALSE(WriteScoredata());
        EXPECT_FALSE(WriteWindowedSetting());
        std::memset(rankingTable, 0, sizeof rankingTable);
    }
    EXPECT_EQ(ReadFileBytes(folder + "/notes"), notes);
    EXPECT_EQ(ReadFileBytes(folder + "/plain"), "x");
    EXPECT_TRUE(boxes.empty());
}

// The other connection holds an exclusive transaction that has deleted every row. With the 50 ms
// timeout, reading and writing give up and return false. After the rollback the stored bWindowed
// of 1 reads back, so the delete never took effect.
TEST_F(StartupSettings, LockedDatabaseNeitherHangsNorCrashes) {
    Put(names::kWindowed, platform::kRegDword, Dword(1));
    platform::SetRegistryBusyTimeout(50);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM registry_values", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_FALSE(ReadSettingsAtStartup("/k"));
    EXPECT_TRUE(SettingsAreDefaults());
    EXPECT_FALSE(WriteScoredata());
    EXPECT_FALSE(WriteWindowedSetting());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(ReadSettingsAtStartup("/k"));
    EXPECT_EQ(Settings.bWindowed, 1);
    EXPECT_TRUE(boxes.empty());
}

// A store that was locked at start-up is opened again at each later write: this run's entries
// join the stored ranking (behind a stored entry they tie with), and a ranking reset clears it.
TEST_F(StartupSettings, StoreUnreadableAtStartUpIsTriedAgainAtEachWrite) {
    // stored has the table's exact layout and holds two entries for course 0, stage 1; it is
    // written raw as scoredata before the lock is taken.
    RankingEntry stored[kRankingCourses][kRankingStageSlots][kRankingPlaces] = {};
    stored[0][1][0] = {9000, 30, 50};
    stored[0][1][1] = {5000, 20, 40};
    const auto* bytes = reinterpret_cast<const uint8_t*>(stored);
    Put(names::kScoredata, platform::kRegBinary, std::vector<uint8_t>(bytes, bytes + sizeof stored));

    platform::SetRegistryBusyTimeout(50);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(ReadSettingsAtStartup("/k"));
    // This run's entries, made while the store was out of reach.
    rankingTable[0][1][0] = {7000, 10, 10};
    rankingTable[0][1][1] = {5000, 20, 40};
    EXPECT_FALSE(WriteScoredata()) << "still locked";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Merge trace for course 0, stage 1: stored 9000 and 5000, this run 7000 and 5000. Ordered by
    // total, that gives 9000, 7000, 5000, 5000, and the merged table also replaces the one in
    // memory.
    ASSERT_TRUE(WriteScoredata());
    RankingEntry merged[kRankingCourses][kRankingStageSlots][kRankingPlaces] = {};
    merged[0][1][0] = {9000, 30, 50};
    merged[0][1][1] = {7000, 10, 10};
    merged[0][1][2] = {5000, 20, 40};
    merged[0][1][3] = {5000, 20, 40};
    const auto* mergedBytes = reinterpret_cast<const uint8_t*>(merged);
    const std::vector<uint8_t> expected(mergedBytes, mergedBytes + sizeof merged);
    EXPECT_EQ(Get(names::kScoredata)->data, expected);
    EXPECT_EQ(RankingBytes(), expected) << "the merged ranking is the one shown from now on";

    // Merged once: later writes store the ranking as it is.
    rankingTable[0][1][4] = {100, 1, 1};
    ASSERT_TRUE(WriteScoredata());
    EXPECT_EQ(Get(names::kScoredata)->data, RankingBytes());

    // A reset after a failed start-up replaces whatever was stored.
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(ReadSettingsAtStartup("/k"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::memset(rankingTable, 0, sizeof rankingTable);
    // kReplace stores the all-zero table even though start-up failed again, so the stored 9000
    // entry does not come back.
    ASSERT_TRUE(WriteScoredata(ScoredataWrite::kReplace));
    EXPECT_EQ(Get(names::kScoredata)->data, std::vector<uint8_t>(1080, 0));
    EXPECT_TRUE(boxes.empty());
}

// The keys, pad roles, autofire and volumes the controls dialog stores are the next run's.
TEST_F(StartupSettings, ControlsAndVolumesSurviveARestart) {
    // Before any change, pad role 0 is shot and role 7 is pause.
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    uint8_t roles[kPadRoleButtons];
    CurrentPadRoles(roles);
    EXPECT_EQ(roles[0], kRoleShot);
    EXPECT_EQ(roles[7], kRolePause);
    // Moving shot from one key to another, with neither call refused, gives a binding that differs
    // from the defaults and can be checked after the restart.
    ASSERT_EQ(RemoveKey(Settings.Keys, kBindShot, 0x2C), BindRefusal::None);  // Z
    ASSERT_EQ(AddKey(Settings.Keys, kBindShot, 0x1E), BindRefusal::None);     // A
    const KeyBindings keys = Settings.Keys;
    Settings.PadButtonsStored = 1;
    const uint8_t stored[kPadRoleButtons] = {0, 1, 3, 1, 0, 0, 0, 0, 0, 0, 1, 1};
    std::copy(std::begin(stored), std::end(stored), Settings.PadButtons);
    Settings.Autofire = 1;
    Settings.MusicVolume = 40;
    Settings.EffectsVolume = 0;
    Settings.BgmVolume = -300;
    // The control settings and the BGM volume are written by separate calls, and both are needed
    // for every field set above to return.
    ASSERT_TRUE(WriteControlSettings());
    ASSERT_TRUE(WriteBgmVolumeSetting());

    // Resetting to defaults before the read shows that the values come from the database.
    Settings = SettingsRecord{};
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    EXPECT_EQ(Settings.Keys, keys);
    EXPECT_EQ(Settings.PadButtonsStored, 1);
    EXPECT_TRUE(std::equal(std::begin(stored), std::end(stored), Settings.PadButtons));
    EXPECT_EQ(Settings.Autofire, 1);
    EXPECT_EQ(Settings.MusicVolume, 40);
    EXPECT_EQ(Settings.EffectsVolume, 0);
    EXPECT_EQ(Settings.BgmVolume, -300);
}

// A damaged value gives the defaults and says so; values out of range keep the defaults.
TEST_F(StartupSettings, DamagedControlsFallBackToTheDefaultsWithALogLine) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        const char* said;  // in the line on standard error; null: nothing said
    };
    // Damaged values are logged with their name: KeyBindings as the listed bytes, as 200 bytes or
    // as a DWORD, and PadButtons with a 2 in it or only 3 bytes. Out-of-range volumes are dropped
    // silently: music 101, effects 0xFFFFFFFF, BGM 150 or -250.
    const Case cases[] = {
        {names::kKeyBindings, platform::kRegBinary, {1, 0x2C, 1, 0x2C, 0, 0, 0, 0}, names::kKeyBindings},
        {names::kKeyBindings, platform::kRegBinary, std::vector<uint8_t>(200, 1), names::kKeyBindings},
        {names::kKeyBindings, platform::kRegDword, Dword(7), names::kKeyBindings},
        {names::kPadButtons, platform::kRegBinary, {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, names::kPadButtons},
        {names::kPadButtons, platform::kRegBinary, {1, 1, 3}, names::kPadButtons},
        {names::kMusicVolume, platform::kRegDword, Dword(101), nullptr},
        {names::kEffectsVolume, platform::kRegDword, Dword(0xFFFFFFFF), nullptr},
        {names::kBgmVolume, platform::kRegDword, Dword(150), nullptr},
        {names::kBgmVolume, platform::kRegDword, Dword(static_cast<uint32_t>(-250)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings = SettingsRecord{};
        Put(c.name, c.type, c.data);
        // Standard error is captured around the read, so the log line or its absence can be
        // checked.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(ReadSettingsAtStartup("/k"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(SettingsAreDefaults());
        if (c.said) EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else EXPECT_EQ(said, "");
        auto key = Key();
        ASSERT_NE(key, nullptr);
        // Deleting the value keeps it out of the next case, because each case sets only one name.
        key->Delete(c.name);
    }
}
