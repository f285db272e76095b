/*
 * Tests that ResolveFileLocations picks a data folder, one that holds the marker file, and the
 * folders for the log, screenshots, replays and locale, from the program path and the HOME, XDG
 * and KESTOVAR_DATA_DIR variables. Each table case builds a fresh tree under a temporary folder,
 * sets the variables and the working folder through Environment, then compares every returned
 * path. Environment's destructor puts the variables and working folder back, so the cases do not
 * leak into each other. Further tests cover a read-only data folder, the log being written in the
 * resolved state folder, and MakeFolders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "services/debug_log.h"
#include "services/file_locations.h"
#include "support/headless_run.h"

using test_support::TempFolder;

namespace {

namespace fs = std::filesystem;

// Each data folder gets a copy of this file holding the text "pack"; the tests rely only on the
// file being there.
constexpr const char* kMarker = "kvdata01_trial.dat";

// The variables the decision reads, set for one case and put back afterwards, with the working
// folder (relative paths are taken from it).
class Environment {
public:
    // An unset variable is saved as nullopt rather than as an empty string, so the destructor can
    // unset it again instead of leaving it set but empty.
    Environment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        cwd_ = fs::current_path();
    }
    ~Environment() {
        // saved_[i] belongs to kNames[i], so both must keep the same order.
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
        // The error_code overload keeps the destructor from throwing if the saved folder cannot be
        // entered.
        std::error_code ignored;
        fs::current_path(cwd_, ignored);
    }
    static void Set(const char* name, const std::string& value) {
        // An empty value unsets the variable, so a blank field in a case means "not set" rather
        // than "set to nothing".
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "KESTOVAR_DATA_DIR"};
    std::vector<std::optional<std::string>> saved_;
    fs::path cwd_;
};

// Paths below are relative to the case's fresh folder; "@" stands for that folder in variables.
struct Case {
    const char* name;
    // The test writes the marker file into each of these folders, so the resolver sees them as
    // holding data.
    std::vector<std::string> dataFolders;  // each gets the marker file
    std::vector<std::string> folders;      // empty folders
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    // "@" is expanded before the call, so "@/usr/bin" is absolute; without "@" the path stays
    // relative to the case folder, which is the working folder.
    std::string program;                   // as given (relative to the case folder)
    std::string dataDir, stateHome, dataHome;
    // Expected results, each relative to the case folder; beside is the expected besideProgram.
    std::string data, log, screenshots, replays, locale;
    bool beside;
};

std::string Expand(const std::string& text, const std::string& root) {
    // Only a leading "@" is replaced: with root "/tmp/x", "@/env" becomes "/tmp/x/env", while
    // "env" and "" come back unchanged.
    if (text.empty() || text[0] != '@') return text;
    return root + text.substr(1);
}

// Fields in order: name, dataFolders, folders, links, program, dataDir, stateHome, dataHome, then
// the expected data, log, screenshots, replays and locale folders and beside. When beside is true
// every write goes next to the data; otherwise the log goes to the state folder and screenshots
// and replays to the data home, under HOME/.local when the XDG variable is unset.
const Case kCases[] = {
    {"build folder: everything beside the program",
     {"build"}, {}, {}, "@/build", "", "", "",
     "build", "build", "build/SS", "build/replays", "share/locale", true},
    {"installed: share/kestovar, writes in the XDG defaults",
     {"usr/share/kestovar"}, {"usr/bin"}, {}, "@/usr/bin", "", "", "",
     "usr/share/kestovar", "home/.local/state/kestovar", "home/.local/share/kestovar/screenshots",
     "home/.local/share/kestovar/replays", "usr/share/locale", false},
    {"the program's folder wins over share and the variable",
     {"p/bin", "p/share/kestovar", "env"}, {"p/bin/locale"}, {}, "@/p/bin", "@/env", "", "",
     "p/bin", "p/bin", "p/bin/SS", "p/bin/replays", "p/bin/locale", true},
    {"share wins over the variable",
     {"p/share/kestovar", "env"}, {"p/bin"}, {}, "@/p/bin", "@/env", "", "",
     "p/share/kestovar", "home/.local/state/kestovar", "home/.local/share/kestovar/screenshots",
     "home/.local/share/kestovar/replays", "p/share/locale", false},
    {"a relative KESTOVAR_DATA_DIR is taken from the working folder",
     {"env"}, {"opt/bin"}, {}, "@/opt/bin", "env", "@/state", "@/data",
     "env", "state/kestovar", "data/kestovar/screenshots", "data/kestovar/replays", "opt/share/locale", false},
    {"the variable is ignored when it holds no data",
     {}, {"opt/bin", "env"}, {}, "@/opt/bin", "@/env", "", "",
     "opt/bin", "opt/bin", "opt/bin/SS", "opt/bin/replays", "opt/share/locale", true},
    {"a relative program folder with dot folders",
     {"usr/share/kestovar"}, {"usr/bin"}, {}, "./usr/bin/../bin", "", "", "",
     "usr/share/kestovar", "home/.local/state/kestovar", "home/.local/share/kestovar/screenshots",
     "home/.local/share/kestovar/replays", "usr/share/locale", false},
    {"a linked program folder: share is found where the program really is",
     {"usr/share/kestovar"}, {"usr/bin", "links"}, {{"links/bin", "@/usr/bin"}}, "@/links/bin", "", "", "",
     "usr/share/kestovar", "home/.local/state/kestovar", "home/.local/share/kestovar/screenshots",
     "home/.local/share/kestovar/replays", "usr/share/locale", false},
    {"absolute XDG folders are used, relative ones ignored",
     {"usr/share/kestovar"}, {"usr/bin"}, {}, "@/usr/bin", "", "state", "@/data",
     "usr/share/kestovar", "home/.local/state/kestovar", "data/kestovar/screenshots",
     "data/kestovar/replays", "usr/share/locale", false},
};

}  // namespace

TEST(FileLocations, DecidesWhereDataIsReadAndFilesAreWritten) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Canonical, so root matches the resolved paths even if the temporary folder is reached
        // through a link.
        const std::string root = fs::canonical(folder.path()).string();
        for (const std::string& d : c.dataFolders) {
            fs::create_directories(root + "/" + d);
            std::ofstream(root + "/" + d + "/" + kMarker) << "pack";
        }
        for (const std::string& d : c.folders) fs::create_directories(root + "/" + d);
        for (const auto& [link, target] : c.links) fs::create_directory_symlink(Expand(target, root), root + "/" + link);
        // Made before the working folder changes, so it saves the original one. It is destroyed
        // before folder, so the working folder leaves the tree before the tree is deleted.
        Environment environment;
        // Relative program paths and a relative KESTOVAR_DATA_DIR are resolved against the case
        // folder.
        fs::current_path(root);
        // HOME always points into the case folder, so the XDG defaults land under root/home.
        Environment::Set("HOME", root + "/home");
        Environment::Set("XDG_STATE_HOME", Expand(c.stateHome, root));
        Environment::Set("XDG_DATA_HOME", Expand(c.dataHome, root));
        Environment::Set("KESTOVAR_DATA_DIR", Expand(c.dataDir, root));

        const FileLocations& found = ResolveFileLocations(Expand(c.program, root));
        EXPECT_EQ(found.dataFolder, root + "/" + c.data);
        EXPECT_EQ(found.besideProgram, c.beside);
        EXPECT_EQ(found.logFolder, root + "/" + c.log);
        EXPECT_EQ(found.screenshotFolder, root + "/" + c.screenshots);
        EXPECT_EQ(found.replayFolder, root + "/" + c.replays);
        EXPECT_EQ(found.localeFolder, root + "/" + c.locale);
        // The resolved result must be the same object that CurrentFileLocations hands out later.
        EXPECT_EQ(&CurrentFileLocations(), &found);
    }
}

TEST(FileLocations, ADataFolderThatCannotBeWrittenSendsWritesToTheXdgFolders) {
    // Root ignores permission bits, so chmod 0555 would not make the folder unwritable.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempFolder folder;
    const std::string root = fs::canonical(folder.path()).string();
    fs::create_directories(root + "/game");
    std::ofstream(root + "/game/" + kMarker) << "pack";
    Environment environment;
    Environment::Set("HOME", root + "/home");
    Environment::Set("XDG_STATE_HOME", "");
    Environment::Set("XDG_DATA_HOME", "");
    // The program folder is itself the data folder, but it cannot be written, so besideProgram
    // must come out false.
    ASSERT_EQ(chmod((root + "/game").c_str(), 0555), 0);
    const FileLocations& found = ResolveFileLocations(root + "/game");
    // Write permission is restored before the checks, so TempFolder can delete the folder.
    chmod((root + "/game").c_str(), 0755);
    EXPECT_EQ(found.dataFolder, root + "/game");
    EXPECT_FALSE(found.besideProgram);
    EXPECT_EQ(found.logFolder, root + "/home/.local/state/kestovar");
    EXPECT_EQ(found.screenshotFolder, root + "/home/.local/share/kestovar/screenshots");
}

// The log of an installed game: its folders are made on first use, nothing lands in the prefix.
TEST(FileLocations, TheLogOfAnInstalledGameIsWrittenInTheStateFolder) {
    TempFolder folder;
    const std::string root = fs::canonical(folder.path()).string();
    fs::create_directories(root + "/usr/bin");
    fs::create_directories(root + "/usr/share/kestovar");
    std::ofstream(root + "/usr/share/kestovar/" + kMarker) << "pack";
    Environment environment;
    Environment::Set("HOME", root + "/home");
    // Only the state folder is given, and as an absolute path, so the log should land in
    // root/state/kestovar.
    Environment::Set("XDG_STATE_HOME", root + "/state");
    ResolveFileLocations(root + "/usr/bin");
    // Logging is switched on and logStarted cleared, so the DebugLog call below must create the
    // log file.
    debugLevel = 1;
    logStarted = 0;
    DebugLog("line");
    // Logging is switched off again so later tests write no log.
    debugLevel = 0;
    EXPECT_TRUE(fs::is_regular_file(root + "/state/kestovar/" + kLogFileName));
    EXPECT_FALSE(fs::exists(root + "/usr/bin/" + std::string(kLogFileName)));
}

// MakeFolders must create missing parents and succeed when the folder already exists. It must fail
// when a path component is a regular file, and on an empty path.
TEST(MakeFolders, MakesParentsAndFailsBelowAFile) {
    TempFolder folder;
    EXPECT_TRUE(MakeFolders(folder / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
    EXPECT_TRUE(MakeFolders(folder / "a/b/c"));
    std::ofstream(folder / "file") << "x";
    EXPECT_FALSE(MakeFolders(folder / "file/below"));
    EXPECT_FALSE(MakeFolders(""));
}
