/*
 * Gives each registry test its own database file in a new temporary folder and points the registry
 * at it with the default busy timeout. It also records every message box request while returning
 * the same answer the box would give. TearDown undoes these settings and deletes the folder, so no
 * test sees another's data. The helpers open the program's key directly on the store, so tests can
 * seed or read raw typed values without going through the settings code under test.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "services/rega.h"
#include "platform/dialogs/message_box.h"
#include "platform/system/registry_store.h"

// Every test gets its own database file in a fresh folder and watches the message boxes shown.
class TempRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestovar_registry_XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern holds the created folder's
        // name afterwards; a null result stops SetUp through ASSERT.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = folder + "/registry.sqlite3";
        platform::SetRegistryDatabasePath(path);
        // Some tests shorten or lengthen the timeout, so every test starts from the default again.
        platform::SetRegistryBusyTimeout(platform::kDefaultRegistryBusyTimeoutMs);
        boxes.clear();
        // The observer passes the answer through unchanged, so recording the boxes does not alter
        // what the code under test sees.
        platform::SetMessageBoxObserver([this](const platform::MessageBoxRequest& request, platform::MessageResult answer) {
            boxes.push_back(request);
            return answer;
        });
    }

    void TearDown() override {
        platform::SetMessageBoxObserver(nullptr);
        // An empty path clears the test's choice, so later lookups fall back to the environment
        // and the default locations.
        platform::SetRegistryDatabasePath("");
        platform::SetRegistryBusyTimeout(platform::kDefaultRegistryBusyTimeoutMs);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The program's key, opened straight on the store to set up or inspect raw values.
    std::unique_ptr<platform::RegistryStore> Key() {
        auto key = platform::RegistryStore::OpenKey(kRegistryKeyPath);
        EXPECT_NE(key, nullptr) << platform::RegistryLastError();
        return key;
    }

    void Put(const char* name, uint32_t type, std::vector<uint8_t> data) {
        auto key = Key();
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(key->Set(name, type, data));
    }

    std::optional<platform::RegistryValue> Get(const char* name) {
        auto key = Key();
        if (!key) return std::nullopt;
        return key->Query(name);
    }

    static std::vector<uint8_t> Text(const std::string& text) {
        // Text values keep their terminating zero byte, so Text("1") is two bytes long.
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    }

    static std::string ReadFileBytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteFileBytes(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string folder;
    std::string path;
    std::vector<platform::MessageBoxRequest> boxes;
};
