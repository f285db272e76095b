// Replay files that cannot be played are refused before anything plays, with a message that
// says why: a box in the window, a line and a non-zero exit code in the headless runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/replay.h"
#include "game/replay_file.h"
#include "game/replay_texts.h"
#include "platform/dialogs/message_box.h"
#include "services/frame.h"
#include "support/headless_run.h"
#include "support/whole_game.h"

namespace {

namespace fs = std::filesystem;
using test_support::HeadlessRun;
using test_support::ReadFile;
using test_support::TempFolder;

// h.frames must equal the frames the codes expand to: three single codes, 128 frames from the
// repeat code and one last Up frame, 132 in all.
std::vector<uint8_t> ValidFile(uint64_t fingerprint = 0x1234) {
    ReplayHeader h;
    h.fingerprint = fingerprint;
    h.course = 1;
    h.stage = 0;
    h.stock = 3;
    h.nextExtend = 50000;
    h.outcome = kReplayWon;
    h.frames = 3 + 128 + 1;
    const uint8_t codes[] = {kReplayShot, 0, kReplayShot, kReplayRepeat | 127, kReplayUp};
    return EncodeReplay(h, codes, sizeof codes);
}

// Stores v little-endian, lowest byte first: 0x12345678 written at `at` gives the bytes 78 56 34
// 12.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

// Recomputes the checksum, so that a case reaches the check it is about.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
    // The checksum field (bytes 72 to 75) is zeroed before the CRC is taken over the whole file,
    // so that the stored value never feeds into its own sum.
    Put32(bytes, 72, 0);
    Put32(bytes, 72, ReplayCrc32(bytes.data(), bytes.size()));
    return bytes;
}

// One damaged file: its bytes, the error the reader must return for them, and the message the user
// must see.
struct DamagedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    ReplayError error;
    const char* message;
};

// Each case changes a valid file in one way only, so that exactly one check fails.
std::vector<DamagedCase> DamagedCases() {
    using namespace replay_texts;
    const std::vector<uint8_t> good = ValidFile();
    // Keeps the first n bytes of the valid file.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    auto flip = [&](size_t at) {
        std::vector<uint8_t> b = good;
        // Flipping bit 4 of one byte keeps the size and everything else, so only the checksum can
        // catch it.
        b[at] ^= 0x10;
        return b;
    };
    // Without resealing, the checksum catches the change first; resealing lets the case reach the
    // check that reads that field.
    auto with = [&](size_t at, uint32_t v, bool reseal) {
        std::vector<uint8_t> b = good;
        Put32(b, at, v);
        return reseal ? Resealed(b) : b;
    };
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    std::vector<uint8_t> future = good;
    // The byte at offset 8 holds the format version.
    future[8] = kReplayFormatVersion + 1;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // The expected errors set an order of checks: a file shorter than the header is TooShort,
    // while one that is whole but short of its runs is Cut. An extra byte fails on the checksum. A
    // huge claimed length is refused as TooLong before any checksum check.
    return {
        {"empty", {}, ReplayError::TooShort, kTooShort},
        {"cut in the magic", cut(5), ReplayError::TooShort, kTooShort},
        {"cut in the header", cut(40), ReplayError::TooShort, kTooShort},
        {"cut after the header", cut(kReplayHeaderSize), ReplayError::Cut, kCut},
        {"cut in the runs", cut(good.size() - 1), ReplayError::Cut, kCut},
        {"a byte more", longer, ReplayError::Checksum, kChecksum},
        {"flipped in the header", flip(30), ReplayError::Checksum, kChecksum},
        {"flipped in the runs", flip(kReplayHeaderSize), ReplayError::Checksum, kChecksum},
        {"flipped checksum", flip(73), ReplayError::Checksum, kChecksum},
        {"wrong magic", magic, ReplayError::Magic, kMagic},
        {"future version", future, ReplayError::FutureVersion, kFutureVersion},
        {"huge claimed length", with(68, 0xFFFFFFFFu, false), ReplayError::TooLong, kTooLong},
        {"frames not those of the codes", with(64, 133, true), ReplayError::BadRuns, kBadRuns},
        {"a course the game has not", with(28, 7, true), ReplayError::BadRuns, kBadRuns},
    };
}

}  // namespace

// Covers every header field and the run coding of the input codes, both ways.
TEST(ReplayFile, WritesAndReadsBackEveryField) {
    ReplayHeader h;
    h.flags = kReplayCovered | kReplayShotHeld;
    h.fingerprint = 0x0102030405060708ull;
    h.runId = 77;
    h.course = 2;
    h.stage = 2;
    h.score = 1234567;
    h.stock = 1;
    h.frameCounter = 359;
    h.nextExtend = 1250000;
    h.bgScroll = 639;
    h.overlayScroll = -3;
    h.headBlinkCounter = -7;
    h.outcome = kReplayWon;
    h.place = 4;
    h.total = 15000;
    h.seconds = 50;
    h.life = 100;
    // Held keys, a tapped button, a change of keys while tapping, and a long hold.
    std::vector<uint8_t> frames;
    // Ten frames of Up held, then 300 frames alternating nothing and Shot, then seven frames of
    // Left with Shot toggling, then 1000 frames of the value 127.
    for (int i = 0; i < 10; ++i) frames.push_back(kReplayUp);
    for (int i = 0; i < 300; ++i) frames.push_back(i % 2 ? kReplayShot : 0);
    for (int i = 0; i < 7; ++i) frames.push_back(uint8_t(kReplayLeft | (i % 2 ? kReplayShot : 0)));
    for (int i = 0; i < 1000; ++i) frames.push_back(127);
    uint8_t codes[64];
    uint32_t count = 0;
    ReplayEncoder encoder;
    for (uint8_t f : frames) ASSERT_TRUE(encoder.Add(f, codes, sizeof codes, count));
    // With 128 frames to a repeat code, 1000 held frames take about eight codes, so the whole
    // input must fit in 24.
    EXPECT_LE(count, 24u) << "held keys and a tapped button cost a byte per 128 frames";
    h.frames = uint32_t(frames.size());
    const std::vector<uint8_t> bytes = EncodeReplay(h, codes, count);
    // A file is its header followed by the codes, with nothing else.
    ASSERT_EQ(bytes.size(), kReplayHeaderSize + count);
    ReplayFileData back;
    ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayError::Ok);
    // Encoding the decoded data again must give the same bytes, so no field is lost or changed on
    // the way.
    EXPECT_EQ(EncodeReplay(back.header, back.codes.data(), back.codes.size()), bytes);
    ReplayCursor cursor;
    // Replaying the codes through the cursor must give back each frame's key bits in order.
    std::vector<uint8_t> played;
    uint8_t bits;
    while (cursor.Next(back.codes.data(), back.codes.size(), bits)) played.push_back(bits);
    EXPECT_EQ(played, frames);
    EXPECT_EQ(back.header.score, h.score);
    EXPECT_EQ(back.header.overlayScroll, h.overlayScroll);
    EXPECT_EQ(back.header.headBlinkCounter, h.headBlinkCounter);
    EXPECT_EQ(back.header.fingerprint, h.fingerprint);
}

// Every damaged file is refused by the reader with its message, and by the headless runner with
// that message on a line and exit code 3, without playing a frame.
TEST(ReplayFile, DamagedFilesAreRefusedWithTheirMessages) {
    TempFolder folder;
    // The headless runner is expected in the working folder, next to this test.
    const std::string runner = (fs::current_path() / "kestovar-headless").string();
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        ReplayFileData out;
        EXPECT_EQ(DecodeReplay(c.bytes.data(), c.bytes.size(), out), c.error);
        EXPECT_STREQ(ReplayErrorText(c.error), c.message);
        // Each case writes over the same file, so the runner only ever sees that case's bytes.
        const std::string file = folder / "damaged.kvr";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), long(c.bytes.size()));
        EXPECT_EQ(ReadReplayFile(file, out), c.error);
        const std::string report = folder / "report.txt";
        // Paths are single-quoted for the shell, and both stdout and stderr go to the report so
        // the message is found wherever it is printed.
        const std::string command = "'" + runner + "' --dir '" + folder.path() + "' --replay '" + file + "' >'" +
                                    report + "' 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, so the exit code is read only after the runner has
        // ended normally.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        const std::string said = ReadFile(report);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        // The runner prints this line when a stage plays, so it must not appear.
        EXPECT_EQ(said.find("replay: stage"), std::string::npos) << said;
    }
    ReplayFileData out;
    // A file that does not exist is its own error, apart from every damaged case.
    EXPECT_EQ(ReadReplayFile(folder / "no such file.kvr", out), ReplayError::Unreadable);
}

// A replay file from another game version or other pictures: refused in the window with a box
// once the stage's pictures are known, before its first input; the title follows.
TEST(ReplayFile, AFileOfOtherPicturesIsRefusedInTheWindowBeforeItPlays) {
    test_support::FreshProcessState();
    HeadlessRun run;
    // The test expects a fingerprint refusal, so 0x1234 must differ from the running game's
    // fingerprint.
    const std::vector<uint8_t> bytes = ValidFile(0x1234);
    const std::string file = run.folder / "other.kvr";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    run.replayFile = file;
    run.frames = 400;
    std::vector<std::string> boxes;
    // Records the text of each box and returns the answer unchanged, so the game goes on as if the
    // user had clicked.
    platform::SetMessageBoxObserver([&](const platform::MessageBoxRequest& r, platform::MessageResult answer) {
        boxes.push_back(r.text);
        return answer;
    });
    bool titleSeen = false;
    run.afterPresent = [&](uint64_t) {
        if (currentScene == TitleScene) titleSeen = true;
    };
    // A refusal in the window is not a failure of the run: the title follows, and the exit code
    // stays 0.
    EXPECT_EQ(run.Run(), 0);
    platform::SetMessageBoxObserver(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], replay_texts::kFingerprint);
    EXPECT_TRUE(replayReport.refused);
    // Zero frames shows the refusal came before the first input.
    EXPECT_EQ(replayReport.frames, 0u);
    EXPECT_TRUE(titleSeen);
}
