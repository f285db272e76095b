/*
 * Tests the SQLite-backed registry store directly. Values keep their type and bytes across
 * reopening, names match in any case, keys sharing one file stay apart, and a closed store refuses
 * every call. Further tests check how the database path is chosen and that unusable files and
 * folders are neither opened nor altered. They also check that a lock held by another connection
 * is waited for up to the busy timeout and then becomes a failure. ScopedEnv swaps environment
 * variables for one test, and LockHolder plays a second program holding an exclusive transaction.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "registry_fixture.h"

namespace {

using platform::RegistryStore;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    // The old value is saved before the change; a null value unsets the variable instead of
    // setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restores the saved value, or unsets the variable if it was absent at construction; name_
    // points at the caller's string, which must outlive this object.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A second program holding the database: an exclusive transaction with a write in flight.
class LockHolder {
public:
    // Taking the exclusive lock and then writing to its own table other keeps the lock held until
    // Release. Failures are only reported through EXPECT, and construction goes on.
    explicit LockHolder(const std::string& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS other (x); INSERT INTO other VALUES (1)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    // Rolling back discards the table and the row, so the file ends as it started; db_ is cleared,
    // so the destructor after an explicit Release does nothing.
    void Release() {
        if (db_ == nullptr) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    ~LockHolder() { Release(); }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

TEST_F(TempRegistry, StoreKeepsTypeAndDataAcrossReopenWithNamesInAnyCase) {
    {
        auto key = Key();
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(key->Set("Alpha", platform::kRegDword, std::vector<uint8_t>{1, 0, 0, 0}));
        EXPECT_TRUE(key->Set("empty", platform::kRegBinary, {}));
        EXPECT_TRUE(key->Set("text", platform::kRegSz, Text("hello")));
        // ALPHA overwrites the value first stored as Alpha and changes its type from DWORD to
        // QWORD; the Close and reopen show that the data lives in the file.
        EXPECT_TRUE(key->Set("ALPHA", platform::kRegQword, std::vector<uint8_t>{9, 8, 7, 6, 5, 4, 3, 2}));
        EXPECT_TRUE(key->Close());
    }
    auto key = Key();
    ASSERT_NE(key, nullptr);
    auto alpha = key->Query("alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->type, platform::kRegQword);
    EXPECT_EQ(alpha->data, (std::vector<uint8_t>{9, 8, 7, 6, 5, 4, 3, 2}));
    auto empty = key->Query("empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->type, platform::kRegBinary);
    EXPECT_TRUE(empty->data.empty());
    EXPECT_FALSE(key->Query("missing"));

    // Enumeration keeps the order of first storing and the first spelling of a name.
    auto values = key->Enumerate();
    ASSERT_TRUE(values);
    // There are three entries, not four, because Alpha and ALPHA are one value.
    ASSERT_EQ(values->size(), 3u);
    EXPECT_EQ((*values)[0].name, "Alpha");
    EXPECT_EQ((*values)[1].name, "empty");
    EXPECT_EQ((*values)[2].name, "text");
    EXPECT_EQ((*values)[2].value.data, Text("hello"));

    // Delete matches names in any case and reports whether a value was removed, so deleting the
    // same value a second time fails.
    EXPECT_TRUE(key->Delete("TEXT"));
    EXPECT_FALSE(key->Delete("text"));
    EXPECT_FALSE(key->Query("text"));
}

// Values are scoped by key path inside the shared file: a value set under A is invisible to every
// operation on B.
TEST_F(TempRegistry, KeysInOneDatabaseDoNotSeeEachOthersValues) {
    auto first = RegistryStore::OpenKey("Software\\A");
    auto second = RegistryStore::OpenKey("Software\\B");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->Set("v", platform::kRegDword, std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_FALSE(second->Query("v"));
    EXPECT_TRUE(second->Enumerate()->empty());
    EXPECT_FALSE(second->Delete("v"));
    EXPECT_TRUE(first->Query("v"));
}

TEST_F(TempRegistry, ClosedStoreRefusesEverything) {
    auto key = Key();
    ASSERT_NE(key, nullptr);
    // Close succeeds only once; after it, every call fails, a second Close included, and Enumerate
    // returns no list at all rather than an empty one.
    EXPECT_TRUE(key->Close());
    EXPECT_FALSE(key->Close());
    EXPECT_FALSE(key->Query("x"));
    EXPECT_FALSE(key->Set("x", platform::kRegDword, std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_FALSE(key->Delete("x"));
    EXPECT_FALSE(key->Enumerate());
}

// The order traced here is: the set path wins; when cleared, the program's variable; when unset,
// XDG_CONFIG_HOME plus the program folder; and when XDG_CONFIG_HOME is relative or empty,
// HOME/.config plus the program folder.
TEST_F(TempRegistry, DatabasePathComesFromSettingThenEnvironmentThenXdgThenHome) {
    ScopedEnv env("KESTOVAR_REGISTRY", (folder + "/env.sqlite3").c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", (folder + "/cfg").c_str());
    ScopedEnv home("HOME", (folder + "/home").c_str());
    EXPECT_EQ(platform::RegistryDatabasePath(), path);

    platform::SetRegistryDatabasePath("");
    EXPECT_EQ(platform::RegistryDatabasePath(), folder + "/env.sqlite3");

    unsetenv("KESTOVAR_REGISTRY");
    EXPECT_EQ(platform::RegistryDatabasePath(), folder + "/cfg/kestovar/registry.sqlite3");

    // Relative choices count from where the program started, even after it changed folder.
    const std::string start = std::filesystem::current_path().string();
    setenv("KESTOVAR_REGISTRY", "env.sqlite3", 1);
    // After the working folder changes, both the relative variable and the relative set path still
    // resolve against the starting folder; the folder is changed back below.
    std::filesystem::current_path(folder);
    EXPECT_EQ(platform::RegistryDatabasePath(), start + "/env.sqlite3");
    platform::SetRegistryDatabasePath("sub/set.sqlite3");
    EXPECT_EQ(platform::RegistryDatabasePath(), start + "/sub/set.sqlite3");
    std::filesystem::current_path(start);
    platform::SetRegistryDatabasePath("");
    unsetenv("KESTOVAR_REGISTRY");

    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored
    EXPECT_EQ(platform::RegistryDatabasePath(), folder + "/home/.config/kestovar/registry.sqlite3");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(platform::RegistryDatabasePath(), folder + "/home/.config/kestovar/registry.sqlite3");
}

// The default location has its missing folders deep/cfg/<program> created when the key is first
// used.
TEST_F(TempRegistry, DefaultLocationGetsItsFolderCreated) {
    ScopedEnv env("KESTOVAR_REGISTRY", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", (folder + "/deep/cfg").c_str());
    platform::SetRegistryDatabasePath("");
    auto key = Key();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->Set("v", platform::kRegSz, Text("x")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/deep/cfg/kestovar/registry.sqlite3"));
}

// A path that was chosen explicitly is used as given: its missing folder is not created, OpenKey
// returns null and the reason is left in RegistryLastError.
TEST_F(TempRegistry, ChosenPathIsNotInventedWhenItsFolderIsMissing) {
    platform::SetRegistryDatabasePath(folder + "/missing/registry.sqlite3");
    EXPECT_EQ(RegistryStore::OpenKey(kRegistryKeyPath), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
    EXPECT_FALSE(platform::RegistryLastError().empty());
}

// Files that are not ours to write: the key must not open, and the file must stay byte for byte.
TEST_F(TempRegistry, FilesThatAreNotUsableDatabasesDoNotOpenAndStayUntouched) {
    std::string garbage;
    for (int i = 0; i < 300; ++i) garbage += "not a database, just the user's notes\n";

    std::string damaged;
    {
        Put("a", platform::kRegSz, Text("value"));
        damaged = ReadFileBytes(path);
        // The file must reach 8192 bytes, so that the second 4096-byte block overwritten below
        // exists while the first block, holding the header, stays intact.
        ASSERT_GE(damaged.size(), 8192u);
        for (size_t i = 4096; i < 8192; ++i) damaged[i] = static_cast<char>(0xA5);  // the table's page
    }

    std::string foreign;
    {
        // This is a valid SQLite file whose registry_values table has a different column, so it
        // opens as a database but not as the store.
        std::string other = folder + "/other.sqlite3";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE registry_values (something_else TEXT); INSERT INTO registry_values VALUES ('mine')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        foreign = ReadFileBytes(other);
    }

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"text file", garbage},
        {"header only", std::string("SQLite format 3\0", 16) + std::string(200, '\xFF')},
        {"damaged table page", damaged},
        {"someone else's table", foreign},
    };
    // Each case overwrites the same database path; OpenKey must then fail, leave a reason, and
    // keep the bytes exactly as written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(RegistryStore::OpenKey(kRegistryKeyPath), nullptr);
        EXPECT_FALSE(platform::RegistryLastError().empty());
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
}

TEST_F(TempRegistry, PathsThatCannotHoldADatabaseDoNotOpen) {
    WriteFileBytes(folder + "/plain", "x");
    std::filesystem::create_directory(folder + "/a_folder");
    // One path names an existing folder and the other places the file under a regular file, so
    // neither can hold a database.
    for (const std::string& bad : {folder + "/a_folder", folder + "/plain/registry.sqlite3"}) {
        SCOPED_TRACE(bad);
        platform::SetRegistryDatabasePath(bad);
        EXPECT_EQ(RegistryStore::OpenKey(kRegistryKeyPath), nullptr);
    }
    EXPECT_EQ(ReadFileBytes(folder + "/plain"), "x");
}

TEST_F(TempRegistry, ReadOnlyOrUnreadableDatabaseDoesNotOpen) {
    // Root ignores permission bits, so neither permission case would fail for it.
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    Put("a", platform::kRegSz, Text("value"));
    std::string before = ReadFileBytes(path);
    // owner_read alone makes the file read-only and none makes it unreadable, and both must refuse
    // to open; read permission is restored before the bytes are compared.
    for (auto perms : {std::filesystem::perms::owner_read, std::filesystem::perms::none}) {
        std::filesystem::permissions(path, perms);
        EXPECT_EQ(RegistryStore::OpenKey(kRegistryKeyPath), nullptr);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        EXPECT_EQ(ReadFileBytes(path), before);
    }
}

// With a 50 ms timeout, both a new OpenKey and a key opened before the lock fail. Once the lock is
// released, that earlier key works again without being reopened.
TEST_F(TempRegistry, DatabaseLockedByAnotherProgramFailsAfterAShortWait) {
    Put("a", platform::kRegSz, Text("value"));
    platform::SetRegistryBusyTimeout(50);
    auto alreadyOpen = Key();
    ASSERT_NE(alreadyOpen, nullptr);
    LockHolder holder(path);

    EXPECT_EQ(RegistryStore::OpenKey(kRegistryKeyPath), nullptr);
    EXPECT_FALSE(alreadyOpen->Query("a"));
    EXPECT_FALSE(alreadyOpen->Set("a", platform::kRegSz, Text("other")));
    EXPECT_FALSE(alreadyOpen->Enumerate());

    holder.Release();
    auto value = alreadyOpen->Query("a");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, Text("value"));
    EXPECT_NE(Key(), nullptr);
}

TEST_F(TempRegistry, BrieflyLockedDatabaseIsWaitedFor) {
    Put("a", platform::kRegSz, Text("value"));
    platform::SetRegistryBusyTimeout(60000);  // far longer than the holder keeps its lock
    std::promise<void> locked;
    // The promise makes sure the lock is held before OpenKey starts, so OpenKey has to wait out
    // the 30 ms the thread keeps it; the lock ends when the lambda returns.
    std::thread other([&] {
        LockHolder holder(path);
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    locked.get_future().wait();
    auto key = RegistryStore::OpenKey(kRegistryKeyPath);
    // The thread is joined before the assertions, so an ASSERT that returns early cannot leave it
    // running.
    other.join();
    ASSERT_NE(key, nullptr) << platform::RegistryLastError();
    EXPECT_TRUE(key->Set("a", platform::kRegSz, Text("new")));
}

// The game stores its program path at every start: a value that already holds what is stored
// takes no write, so another program writing meanwhile neither delays nor fails it.
TEST_F(TempRegistry, StoringWhatIsStoredWritesNothing) {
    Put("path", platform::kRegSz, Text("/usr/games/kestovar"));
    platform::SetRegistryBusyTimeout(50);
    auto key = Key();
    ASSERT_NE(key, nullptr);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock but still lets readers in, so the comparing read
    // succeeds while any real write waits 50 ms and fails.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_TRUE(key->Set("path", platform::kRegSz, Text("/usr/games/kestovar")));
    // Names match in any case, so PATH finds the stored path value and needs no write either.
    EXPECT_TRUE(key->Set("PATH", platform::kRegSz, Text("/usr/games/kestovar")));
    // Another text, or the same bytes as another type, must be written, and waits for the lock.
    EXPECT_FALSE(key->Set("path", platform::kRegSz, Text("/opt/kestovar")));
    EXPECT_FALSE(key->Set("path", platform::kRegExpandSz, Text("/usr/games/kestovar")));

    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_TRUE(key->Set("path", platform::kRegSz, Text("/opt/kestovar")));
    EXPECT_EQ(key->Query("path")->data, Text("/opt/kestovar"));
}
