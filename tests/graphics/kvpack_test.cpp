/*
 * Runs the kvpack tool as a child process through the shell and checks its exit code, standard
 * output, the files it writes and the reason it prints on standard error. `Kvpack` builds the
 * command line, gathers everything the tool prints and turns the wait status into an exit code.
 * The tests build small files in a temporary folder, then chain create, list and extract calls or
 * read the pack's directory back with `ReadPackDirectory`.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "graphics/data_pack.h"
#include "temp_dir.h"

namespace {

// `exitCode` stays -1 when the pipe cannot be opened or the child did not exit normally, so it
// never looks like the tool's own exit code of 0 or 1.
struct RunResult {
    int exitCode;
    std::string out;
};

// Runs kvpack with the arguments (each quoted); standard error goes to `errFile`.
RunResult Kvpack(const std::vector<std::string>& args, const std::string& errFile) {
    std::string command = KVPACK_PATH;
    // Each argument is wrapped in single quotes so the shell passes a temporary path with spaces
    // as one word.
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " 2>'" + errFile + "'";
    RunResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    const int status = pclose(pipe);
    // A child ended by a signal gives -1, not 1, so a crash cannot pass as a refused input.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Kvpack, CreateListAndExtractRoundTrip) {
    TempDir dir;
    WriteBytes(dir / "a.png", Bytes("picture A"));
    WriteBytes(dir / "b.bin", Bytes("B"));
    const std::string pack = dir / "out.dat";
    // The names are given out of alphabetical order to show that `create` keeps the given order
    // rather than sorting.
    ASSERT_EQ(Kvpack({"create", pack, "PIC_SECOND=" + dir / "a.png", "PIC_FIRST=" + dir / "b.bin"}, dir / "err").exitCode, 0);

    // Entries in the order given; data after the directory, in the same order.
    const uint32_t dataStart = 11 + 4 + (1 + 10 + 8) + (1 + 9 + 8);
    const RunResult list = Kvpack({"list", pack}, dir / "err");
    EXPECT_EQ(list.exitCode, 0);
    // Worked numbers: dataStart = 11 + 4 + 19 + 18 = 52, so `PIC_SECOND` (9 bytes) starts at 52
    // and `PIC_FIRST` at 61.
    EXPECT_EQ(list.out, "PIC_SECOND 9 " + std::to_string(dataStart) + "\nPIC_FIRST 1 " +
                            std::to_string(dataStart + 9) + "\n");

    ASSERT_EQ(Kvpack({"extract", pack, "PIC_SECOND", dir / "x"}, dir / "err").exitCode, 0);
    EXPECT_EQ(Text(ReadBytes(dir / "x")), "picture A");
    ASSERT_EQ(Kvpack({"extract", pack, "PIC_FIRST", dir / "y"}, dir / "err").exitCode, 0);
    EXPECT_EQ(Text(ReadBytes(dir / "y")), "B");
}

TEST(Kvpack, FolderPacksAreSortedByEntryNameAndReproducible) {
    TempDir dir;
    std::filesystem::create_directory(dir / "src");
    WriteBytes(dir / "src/PIX_BOSS2A.png", Bytes("boss"));
    WriteBytes(dir / "src/PIC_BG01.jpg", Bytes("background"));
    WriteBytes(dir / "src/PIC_BAKU1.png", Bytes("burst"));
    ASSERT_EQ(Kvpack({"create", dir / "one.dat", "--dir", dir / "src"}, dir / "err").exitCode, 0);
    ASSERT_EQ(Kvpack({"create", dir / "two.dat", "--dir", dir / "src"}, dir / "err").exitCode, 0);
    // Two packs made from the same folder must be byte-identical.
    EXPECT_EQ(ReadBytes(dir / "one.dat"), ReadBytes(dir / "two.dat"));

    std::vector<PackDirectoryEntry> entries;
    ASSERT_TRUE(ReadPackDirectory((dir / "one.dat").c_str(), entries));
    ASSERT_EQ(entries.size(), 3u);
    // The extension is dropped and the names compare byte by byte: "PIC_BA" < "PIC_BG" < "PIX_".
    EXPECT_EQ(entries[0].name, "PIC_BAKU1");
    EXPECT_EQ(entries[1].name, "PIC_BG01");
    EXPECT_EQ(entries[2].name, "PIX_BOSS2A");

    // Two files that would give one entry name are refused.
    WriteBytes(dir / "src/PIC_BG01.png", Bytes("again"));
    // `PIC_BG01.jpg` and `PIC_BG01.png` both map to `PIC_BG01`, so creation fails and no partial
    // pack is left behind.
    EXPECT_EQ(Kvpack({"create", dir / "three.dat", "--dir", dir / "src"}, dir / "err").exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "three.dat"));
}

TEST(Kvpack, FailuresExitOneWithAOneLineReason) {
    TempDir dir;
    WriteBytes(dir / "a", Bytes("A"));
    ASSERT_EQ(Kvpack({"create", dir / "p.dat", "PIC_A=" + dir / "a"}, dir / "err").exitCode, 0);
    // Covers a missing entry, a missing pack, a file that is not a pack, a missing input file and
    // an argument without '='.
    const std::vector<std::vector<std::string>> failures = {
        {"extract", dir / "p.dat", "PIC_B", dir / "out"},
        {"extract", dir / "missing.dat", "PIC_A", dir / "out"},
        {"list", dir / "a"},
        {"create", dir / "q.dat", "PIC_A=" + dir / "missing"},
        {"create", dir / "q.dat", "NO_EQUALS_SIGN"},
    };
    for (const auto& args : failures) {
        EXPECT_EQ(Kvpack(args, dir / "err").exitCode, 1) << args[0] << " " << args[1];
        // The `2>` redirect truncates the file on each run, so it holds only this run's reason.
        const std::string reason = Text(ReadBytes(dir / "err"));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
    }
    // None of the failed extract calls may create the output file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

}  // namespace
