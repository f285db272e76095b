#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value types, numbered as the Windows registry numbers them so that stored data keeps its meaning.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegDwordBigEndian = 5;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

struct RegistryValue {
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
};

struct NamedRegistryValue {
    std::string name;
    RegistryValue value;
};

// The database file for this process: the path set here (the headless runner's --registry, the
// tests) or, when none is set, $KESTOVAR_REGISTRY, else $XDG_CONFIG_HOME/kestovar/registry.sqlite3
// (~/.config/kestovar/registry.sqlite3). A relative path is taken from the folder the program was
// started in, whatever folder it works in later. An empty path clears the setting.
void SetRegistryDatabasePath(std::string path);
std::string RegistryDatabasePath();

// How long an open or a write waits for another program's lock before it gives up.
inline constexpr int kDefaultRegistryBusyTimeoutMs = 1000;
void SetRegistryBusyTimeout(int milliseconds);

// Why the last failed open or operation failed, one line for tools and the terminal.
std::string RegistryLastError();

// One open key of the settings database: an SQLite connection plus the key's path. Keys exist
// through their values, so opening a key creates the database and its table when they are missing.
// A file that is not a database, cannot be read or written, or stays locked does not open; such a
// file is never written to.
class RegistryStore {
public:
    static std::unique_ptr<RegistryStore> OpenKey(std::string_view keyPath);
    static std::unique_ptr<RegistryStore> OpenKey(const std::string& databasePath, std::string_view keyPath);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Names compare without regard to ASCII case, as registry names do.
    std::optional<RegistryValue> Query(std::string_view name) const;
    // Each write is one transaction: the value is stored whole or not at all.
    bool Set(std::string_view name, uint32_t type, std::span<const uint8_t> data);
    bool Delete(std::string_view name);  // false also when there was no such value
    // The key's values in the order they were first stored; nothing on failure.
    std::optional<std::vector<NamedRegistryValue>> Enumerate() const;

    // Closes the connection; true when the database closed cleanly. The object is unusable after.
    bool Close();

private:
    struct Connection;
    RegistryStore(std::unique_ptr<Connection> connection, std::string keyPath);
    std::unique_ptr<Connection> connection_;
    std::string keyPath_;
};

}  // namespace platform
