/*
 * Stores settings as typed byte values in an SQLite table, each row keyed by a key path and a name
 * compared without regard to case. OpenKey finds the database file from SetRegistryDatabasePath,
 * then an environment variable, then the per-user config folder. It opens and checks the file and
 * returns a RegistryStore bound to one key path. Query, Set, Delete and Enumerate act only on rows
 * under that path. Failures return null, nullopt or false and leave a message for
 * RegistryLastError, in file-wide state shared by every store.
 */
#include "platform/system/registry_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace platform {

namespace {

// Set by SetRegistryDatabasePath; when non-empty it outranks the environment variable.
std::string explicitDatabasePath;

// Start-up moves into the program's folder before the settings are read, yet a relative
// --registry or KESTOVAR_REGISTRY means the folder the user started the program from.
const std::string startFolder = [] {
    // Taken during static initialisation, before start-up changes folder; on error it stays empty,
    // and relative paths are then used as given.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}();

std::string FromStartFolder(std::string path) {
    // Absolute and empty paths pass through unchanged; with start folder /home/a, "cfg.db" becomes
    // /home/a/cfg.db.
    if (path.empty() || path[0] == '/' || startFolder.empty()) return path;
    return startFolder + "/" + path;
}
// Applied to each connection as it opens, so a change reaches only stores opened afterwards.
int busyTimeoutMs = kDefaultRegistryBusyTimeoutMs;
// Holds only the most recent failure's message; each Fail overwrites it.
std::string lastError;

// Key paths and names compare without case, so "Volume" and "volume" are one row; the primary key
// is what the upsert in Set conflicts on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry_values ("
    " key_path TEXT NOT NULL COLLATE NOCASE,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY (key_path, name))";

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

void Fail(std::string message) { lastError = std::move(message); }

// A HOME that is not absolute is passed over in favour of the password database entry; an empty
// result means neither source gave an absolute folder.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A passwd record larger than this buffer makes the lookup fail, which yields an empty folder.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// The per-user default; relative XDG_CONFIG_HOME values are ignored, as the base-directory rules say.
std::string DefaultDatabasePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        std::string home = HomeFolder();
        if (home.empty()) return {};
        folder = home + "/.config";
    }
    // With XDG_CONFIG_HOME unset and HOME /home/a, the file lands in a subfolder of
    // /home/a/.config.
    return folder + "/kestovar/registry.sqlite3";
}

// Only the default location gets its folders created; a path the user gave must already have its
// folder.
bool UsesDefaultPath() {
    if (!explicitDatabasePath.empty()) return false;
    const char* env = std::getenv("KESTOVAR_REGISTRY");
    return env == nullptr || env[0] == '\0';
}

bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed string need not outlive the
    // statement.
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool BindBlob(sqlite3_stmt* statement, int index, std::span<const uint8_t> data) {
    // A null pointer would bind SQL NULL, which the NOT NULL column refuses: empty data is a zero-length blob.
    if (data.empty()) return sqlite3_bind_zeroblob(statement, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob(statement, index, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

// A NULL or zero-length data column gives empty data; the type is read as 64 bits and cut to 32.
RegistryValue ReadValueColumns(sqlite3_stmt* statement, int typeColumn, int dataColumn) {
    RegistryValue value;
    value.type = static_cast<uint32_t>(sqlite3_column_int64(statement, typeColumn));
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, dataColumn));
    int size = sqlite3_column_bytes(statement, dataColumn);
    if (bytes != nullptr && size > 0) value.data.assign(bytes, bytes + size);
    return value;
}

}  // namespace

// Owns the database handle and the cached query; the destructor finalizes the statement before
// closing, and close_v2 defers the close until any other statement is finalized.
struct RegistryStore::Connection {
    sqlite3* db = nullptr;
    // Settings are read a value at a time, a score of them at start-up: the query is compiled once.
    Statement query;
    explicit Connection(sqlite3* handle) : db(handle) {}
    ~Connection() {
        query.reset();
        if (db != nullptr) sqlite3_close_v2(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::string Error(const char* what) const {
        return std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database");
    }

    // A failed prepare yields null, which every caller treats as failure; finalizing whatever
    // prepare left behind, null included, releases it.
    Statement Prepare(const char* sql) const {
        sqlite3_stmt* raw = nullptr;
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return nullptr;
        }
        return Statement(raw);
    }

    bool Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

void SetRegistryDatabasePath(std::string path) { explicitDatabasePath = std::move(path); }

std::string RegistryDatabasePath() {
    if (!explicitDatabasePath.empty()) return FromStartFolder(explicitDatabasePath);
    const char* env = std::getenv("KESTOVAR_REGISTRY");
    if (env != nullptr && env[0] != '\0') return FromStartFolder(env);
    return DefaultDatabasePath();
}

void SetRegistryBusyTimeout(int milliseconds) { busyTimeoutMs = milliseconds < 0 ? 0 : milliseconds; }

std::string RegistryLastError() { return lastError; }

RegistryStore::RegistryStore(std::unique_ptr<Connection> connection, std::string keyPath)
    : connection_(std::move(connection)), keyPath_(std::move(keyPath)) {}

RegistryStore::~RegistryStore() = default;

// Creates the default path's folders, then hands over to the path-taking overload.
std::unique_ptr<RegistryStore> RegistryStore::OpenKey(std::string_view keyPath) {
    std::string path = RegistryDatabasePath();
    if (path.empty()) {
        Fail("no place for the registry database: neither HOME nor XDG_CONFIG_HOME is usable");
        return nullptr;
    }
    if (UsesDefaultPath()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (error) {
            Fail("cannot create the folder of " + path + ": " + error.message());
            return nullptr;
        }
    }
    return OpenKey(path, keyPath);
}

std::unique_ptr<RegistryStore> RegistryStore::OpenKey(const std::string& databasePath, std::string_view keyPath) {
    sqlite3* raw = nullptr;
    // The handle is wrapped before rc is checked because SQLite may return a handle even when
    // opening fails; the error message is read from it before the Connection closes it.
    int rc = sqlite3_open_v2(databasePath.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto connection = std::make_unique<Connection>(raw);
    const std::string where = "registry database " + databasePath;
    if (rc != SQLITE_OK) {
        Fail(connection->Error(("cannot open " + where).c_str()));
        return nullptr;
    }
    // Waits up to busyTimeoutMs for another connection's lock instead of failing at once; 0 turns
    // waiting off.
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    // Settings that cannot be stored are worse than settings that visibly fall back to defaults.
    if (sqlite3_db_readonly(raw, "main") != 0) {
        Fail("cannot open " + where + ": the file is read-only");
        return nullptr;
    }
    // Taking the write lock up front tells a locked, unwritable or foreign file apart before any
    // value is touched. Nothing is written unless the table has to be created.
    if (!connection->Exec("BEGIN IMMEDIATE")) {
        Fail(connection->Error(("cannot open " + where).c_str()));
        return nullptr;
    }
    // Runs inside the write transaction, so a new file gets its table together with the checks or
    // not at all.
    bool ok = connection->Exec(kSchema);
    if (ok) {
        // quick_check returns the single row "ok" for a sound file; anything else, or no row at
        // all, counts as damage.
        Statement check = connection->Prepare("PRAGMA quick_check");
        const unsigned char* verdict = nullptr;
        if (check && sqlite3_step(check.get()) == SQLITE_ROW) verdict = sqlite3_column_text(check.get(), 0);
        ok = verdict != nullptr && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
        if (!ok) {
            Fail("cannot open " + where + ": the database is damaged");
            connection->Exec("ROLLBACK");
            return nullptr;
        }
    }
    // A table of that name with other columns belongs to someone else.
    ok = ok && connection->Prepare("SELECT key_path, name, type, data FROM registry_values WHERE 0") != nullptr;
    // Schema and column failures end here too, with SQLite's own message; COMMIT ends the
    // immediate transaction so the write lock is not kept.
    if (!ok || !connection->Exec("COMMIT")) {
        Fail(connection->Error(("cannot open " + where).c_str()));
        connection->Exec("ROLLBACK");
        return nullptr;
    }
    return std::unique_ptr<RegistryStore>(new RegistryStore(std::move(connection), std::string(keyPath)));
}

std::optional<RegistryValue> RegistryStore::Query(std::string_view name) const {
    if (!connection_) return std::nullopt;
    Statement& statement = connection_->query;
    // Compiled on first use and kept on the Connection; later calls rebind the same statement.
    if (!statement)
        statement = connection_->Prepare("SELECT type, data FROM registry_values WHERE key_path = ?1 AND name = ?2");
    if (!statement || !BindText(statement.get(), 1, keyPath_) || !BindText(statement.get(), 2, name)) {
        Fail(connection_->Error("cannot read the registry"));
        return std::nullopt;
    }
    // Reset on every way out: a statement left stepping would hold the database's read lock.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset() { sqlite3_reset(statement); }
    } reset{statement.get()};
    int rc = sqlite3_step(statement.get());
    // ReadValueColumns copies the blob before the reset invalidates SQLite's pointer to it.
    if (rc == SQLITE_ROW) return ReadValueColumns(statement.get(), 0, 1);
    if (rc != SQLITE_DONE) Fail(connection_->Error("cannot read the registry"));
    else Fail("no value named " + std::string(name));
    return std::nullopt;
}

bool RegistryStore::Set(std::string_view name, uint32_t type, std::span<const uint8_t> data) {
    if (!connection_) return false;
    // Storing what is stored already writes nothing: no journal, no waiting for the disk.
    if (std::optional<RegistryValue> stored = Query(name);
        stored && stored->type == type && std::ranges::equal(stored->data, data))
        return true;
    // The upsert overwrites type and data in place on a case-blind match, so the row keeps its
    // rowid and its Enumerate position, and the stored name keeps the spelling of its first write.
    Statement statement = connection_->Prepare(
        "INSERT INTO registry_values (key_path, name, type, data) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT (key_path, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    if (!statement || !BindText(statement.get(), 1, keyPath_) || !BindText(statement.get(), 2, name) ||
        sqlite3_bind_int64(statement.get(), 3, type) != SQLITE_OK || !BindBlob(statement.get(), 4, data) ||
        sqlite3_step(statement.get()) != SQLITE_DONE) {
        Fail(connection_->Error("cannot write the registry"));
        return false;
    }
    return true;
}

bool RegistryStore::Delete(std::string_view name) {
    if (!connection_) return false;
    Statement statement = connection_->Prepare("DELETE FROM registry_values WHERE key_path = ?1 AND name = ?2");
    if (!statement || !BindText(statement.get(), 1, keyPath_) || !BindText(statement.get(), 2, name) ||
        sqlite3_step(statement.get()) != SQLITE_DONE) {
        Fail(connection_->Error("cannot write the registry"));
        return false;
    }
    // Deleting a name that is not there succeeds in SQL but changes no row, which is reported as
    // failure.
    if (sqlite3_changes(connection_->db) == 0) {
        Fail("no value named " + std::string(name));
        return false;
    }
    return true;
}

std::optional<std::vector<NamedRegistryValue>> RegistryStore::Enumerate() const {
    if (!connection_) return std::nullopt;
    Statement statement =
        connection_->Prepare("SELECT name, type, data FROM registry_values WHERE key_path = ?1 ORDER BY rowid");
    if (!statement || !BindText(statement.get(), 1, keyPath_)) {
        Fail(connection_->Error("cannot read the registry"));
        return std::nullopt;
    }
    std::vector<NamedRegistryValue> values;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // A NULL name column gives an empty name.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        values.push_back({text != nullptr ? text : "", ReadValueColumns(statement.get(), 1, 2)});
    }
    // An error part way through discards the values already read.
    if (rc != SQLITE_DONE) {
        Fail(connection_->Error("cannot read the registry"));
        return std::nullopt;
    }
    return values;
}

// After Close the store has no connection, so every later call fails at once.
bool RegistryStore::Close() {
    if (!connection_) return false;
    // Clearing db first keeps the Connection's destructor from closing it again; the reset still
    // finalizes the cached query, which sqlite3_close needs before it can succeed.
    sqlite3* db = std::exchange(connection_->db, nullptr);
    connection_.reset();
    if (sqlite3_close(db) == SQLITE_OK) return true;
    sqlite3_close_v2(db);  // still closes once whatever holds it lets go
    return false;
}

}  // namespace platform
