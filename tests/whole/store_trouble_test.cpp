// The whole program against a settings store that is in trouble for part of a run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <vector>

#include "services/rega.h"
#include "services/settings.h"
#include "services/ranking_table.h"
#include "platform/system/registry_store.h"
#include "support/headless_run.h"

using test_support::HeadlessRun;

namespace {

std::vector<uint8_t> SomeRanking() {
    std::vector<uint8_t> bytes(sizeof rankingTable);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

std::vector<uint8_t> StoredScoredata(const std::string& database) {
    auto key = platform::RegistryStore::OpenKey(database, kRegistryKeyPath);
    if (!key) return {};
    auto value = key->Query(settings_names::kScoredata);
    key->Close();
    return value ? value->data : std::vector<uint8_t>{};
}

class StoreTrouble : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = SettingsRecord{};
        std::memset(rankingTable, 0, sizeof rankingTable);
        platform::SetRegistryBusyTimeout(50);
    }
    void TearDown() override {
        Settings = SettingsRecord{};
        std::memset(rankingTable, 0, sizeof rankingTable);
        platform::SetRegistryBusyTimeout(platform::kDefaultRegistryBusyTimeoutMs);
    }
};

}  // namespace

// Another program holds the store while the game starts and lets go while it runs: the game
// played with an empty ranking, which must not replace the stored one at exit.
TEST_F(StoreTrouble, RankingStoredBeforeALockAtStartUpSurvivesTheRun) {
    HeadlessRun run;
    const std::string database = run.folder / "registry.sqlite3";
    {
        auto key = platform::RegistryStore::OpenKey(database, kRegistryKeyPath);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->Set(settings_names::kScoredata, platform::kRegBinary, SomeRanking()));
        key->Close();
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    run.frames = 10;
    run.beforeFrame = [&](uint64_t frame) {
        if (frame == 2 && other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            other = nullptr;
        }
    };
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(other, nullptr);
    EXPECT_EQ(StoredScoredata(database), SomeRanking());
}
