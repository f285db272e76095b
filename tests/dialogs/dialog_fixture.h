/*
 * Each test gets its own registry database, a file in a temporary folder that the
 * KESTOVAR_REGISTRY variable points at. SetUp also resets the global Settings, ranking table and
 * debug level, and installs a message-box observer. TearDown removes the observer and the variable
 * and resets the same globals, so no test sees another's state. Stored and StoredInteger read
 * values back from that same database file.
 */
#pragma once
// A clean process state for dialog tests: a private settings store, default settings, an empty
// ranking, and every message box recorded and answered by the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "services/debug_log.h"
#include "services/rega.h"
#include "services/settings.h"
#include "services/ranking_table.h"
#include "platform/dialogs/message_box.h"
#include "platform/system/registry_store.h"
#include "support/headless_run.h"

namespace dialog_test {

struct ShownBox {
    const platform::Window* owner;
    std::string caption;
    std::string text;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        registryPath = folder / "registry.sqlite3";
        setenv("KESTOVAR_REGISTRY", registryPath.c_str(), 1);
        platform::SetRegistryDatabasePath("");
        Settings = SettingsRecord{};
        std::memset(rankingTable, 0, sizeof rankingTable);
        debugLevel = 0;
        boxes.clear();
        answer = platform::MessageResult::Yes;
        // The observer ignores its second argument. A Yes/No box gets the test's `answer`, which
        // the test must set before the box appears; every other box gets Ok.
        platform::SetMessageBoxObserver([this](const platform::MessageBoxRequest& r, platform::MessageResult) {
            boxes.push_back({r.owner, r.caption, r.text, r.icon, r.buttons});
            return r.buttons == platform::MessageButtons::YesNo ? answer : platform::MessageResult::Ok;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxObserver(nullptr);
        unsetenv("KESTOVAR_REGISTRY");
        Settings = SettingsRecord{};
        std::memset(rankingTable, 0, sizeof rankingTable);
        debugLevel = 0;
    }

    // Returns nullopt when the key cannot be opened, for instance when nothing was ever written.
    // The key is closed before the value is returned.
    std::optional<platform::RegistryValue> Stored(const char* name) {
        auto key = platform::RegistryStore::OpenKey(registryPath, kRegistryKeyPath);
        if (!key) return std::nullopt;
        auto value = key->Query(name);
        key->Close();
        return value;
    }
    std::optional<uint32_t> StoredInteger(const char* name) {
        auto v = Stored(name);
        if (!v || v->data.size() < 4) return std::nullopt;
        // The value is read as little-endian: bytes {0x01, 0x02, 0x00, 0x00} give 0x0201 = 513.
        // Bytes past the fourth are ignored, and values shorter than four bytes give nullopt. The
        // top byte is widened to uint32_t before the shift by 24, because a plain uint8_t is
        // promoted to int.
        return v->data[0] | v->data[1] << 8 | v->data[2] << 16 | static_cast<uint32_t>(v->data[3]) << 24;
    }

    test_support::TempFolder folder;
    std::string registryPath;
    std::vector<ShownBox> boxes;
    platform::MessageResult answer = platform::MessageResult::Yes;
};

}  // namespace dialog_test
