/*
 * Checks the pack format end to end: BuildPack makes a pack in memory, the tests write it to a
 * temporary file and read entries back with ReadPackEntry, once alone and once while a PackSession
 * on that file is open. The offsets the tests patch show the layout they rely on: an 11-byte
 * header, a 4-byte entry count at 11, then per entry a one-byte name length, the name, a 4-byte
 * size and a 4-byte offset, and after the directory the data. Damaged headers, entries and files
 * must make the read fail. Other tests cover BuildPack's input refusals, WritePack's replacement
 * of a file and ReadPackDirectory's listing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/data_pack.h"
#include "graphics/pack_writer.h"
#include "temp_dir.h"

namespace {

// A failed build is recorded with its error text but does not stop the test; whatever `pack` then
// holds is returned.
std::vector<uint8_t> MakePack(const std::vector<PackEntry>& entries) {
    std::vector<uint8_t> pack;
    std::string error;
    EXPECT_TRUE(BuildPack(entries, pack, &error)) << error;
    return pack;
}

// Writes little-endian in place: 0x01020304 becomes the bytes 04 03 02 01. `bytes` must already
// hold at + 4 bytes.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string ReadBack(const std::string& path, const char* name) {
    std::unique_ptr<uint8_t[]> data;
    // Seeded with a nonzero value so that a failure shows ReadPackEntry reset the size rather than
    // leaving it untouched.
    uint32_t size = 12345;
    if (!ReadPackEntry(path.c_str(), name, data, size)) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        return "<fail>";
    }
    // Built with an explicit length because entry data is not zero-terminated and may hold zero
    // bytes.
    return std::string(reinterpret_cast<const char*>(data.get()), size);
}

// Reads `name` from a pack holding `bytes`; the entry's text, or "<fail>". Read twice: alone, and
// inside a session on the pack (one directory reading for many entries), which must agree.
std::string Lookup(const TempDir& dir, const std::vector<uint8_t>& bytes, const char* name) {
    const std::string path = dir / "pack.dat";
    // Each call overwrites the same file, so one TempDir serves every lookup of a test.
    WriteBytes(path, bytes);
    const std::string alone = ReadBack(path, name);
    // Made after the lone read and alive until return, so the second ReadBack runs while the
    // session is open.
    const PackSession session(path);
    // A null name is printed as "null", since streaming a null char pointer is undefined.
    EXPECT_EQ(ReadBack(path, name), alone) << "through a session: " << (name ? name : "null");
    return alone;
}

// "E1" ... "E9"; appended rather than concatenated, which GCC 12 at -O3 misreads as overlapping.
std::string EntryName(int length) {
    std::string name = "E";
    name += std::to_string(length);
    return name;
}

// Offset of the first directory entry's size field in a pack whose first name has `nameLength` bytes.
size_t FirstSizeField(size_t nameLength) { return 11 + 4 + 1 + nameLength; }

TEST(ReadPackEntry, ReadsEntriesBackUnscrambledForEveryLengthModFour) {
    TempDir dir;
    // Data lengths 1 to 9 give every remainder mod 4 at least twice.
    std::vector<PackEntry> entries;
    for (int length = 1; length <= 9; ++length)
        entries.push_back({EntryName(length), Bytes(std::string("abcdefghi").substr(0, length))});
    const std::vector<uint8_t> pack = MakePack(entries);
    // Stored scrambled: the plain text is nowhere in the file.
    EXPECT_EQ(std::search(pack.begin(), pack.end(), entries[8].data.begin(), entries[8].data.end()), pack.end());
    // Each entry goes through Lookup, so both the lone read and the session read are checked.
    for (int length = 1; length <= 9; ++length)
        EXPECT_EQ(Lookup(dir, pack, EntryName(length).c_str()), std::string("abcdefghi").substr(0, length));
}

TEST(ReadPackEntry, MatchesWholeNamesOnlyAndTakesTheFirstOfDuplicates) {
    TempDir dir;
    // Names that are prefixes of one another, plus one duplicate, so only a whole-name match can
    // give each expected text.
    const std::vector<uint8_t> pack = MakePack({{"PIC_BG01_X", Bytes("longer")},
                                                {"PIC_BG01", Bytes("first")},
                                                {"PIC_BG01", Bytes("second")},
                                                {"PIC_BG0", Bytes("shorter")}});
    // Of the two "PIC_BG01" entries, the one earlier in the directory wins.
    EXPECT_EQ(Lookup(dir, pack, "PIC_BG01"), "first");
    EXPECT_EQ(Lookup(dir, pack, "PIC_BG0"), "shorter");
    EXPECT_EQ(Lookup(dir, pack, "PIC_BG01_X"), "longer");
    // A prefix of "PIC_BG01_X" that is no whole name fails.
    EXPECT_EQ(Lookup(dir, pack, "PIC_BG01_"), "<fail>");
    // Matching is case-sensitive.
    EXPECT_EQ(Lookup(dir, pack, "pic_bg01"), "<fail>");
    EXPECT_EQ(Lookup(dir, pack, ""), "<fail>");
}

// The directory is read in blocks: entries that straddle one block's end are found whole.
TEST(ReadPackEntry, FindsEveryEntryOfADirectoryLongerThanOneRead) {
    TempDir dir;
    std::vector<PackEntry> entries;
    // Names run from 101 bytes (100 'N' plus "0") to 252 bytes (249 'N' plus "149"), under the
    // 255-byte limit, so the directory grows to about 27.9 KB.
    for (int i = 0; i < 150; ++i) {
        std::string name(100 + i, 'N');
        name += std::to_string(i);
        entries.push_back({name, Bytes("entry " + std::to_string(i))});
    }
    const std::vector<uint8_t> pack = MakePack(entries);
    // ASSERT stops at the first index that fails and reports it.
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(Lookup(dir, pack, entries[i].name.c_str()), "entry " + std::to_string(i)) << i;
}

TEST(ReadPackEntry, RefusesDamagedHeaders) {
    TempDir dir;
    const std::vector<uint8_t> good = MakePack({{"PIC_A", Bytes("data")}});
    ASSERT_EQ(Lookup(dir, good, "PIC_A"), "data");

    std::vector<uint8_t> badEscape = good;
    // Only the header's byte 10 is changed.
    badEscape[10] = 0x1C;
    EXPECT_EQ(Lookup(dir, badEscape, "PIC_A"), "<fail>");

    std::vector<uint8_t> badLetter = good;
    // Byte 0 of the header replaced.
    badLetter[0] = 'K';
    EXPECT_EQ(Lookup(dir, badLetter, "PIC_A"), "<fail>");

    std::vector<uint8_t> zeroCount = good;
    // An entry count of zero is refused, not read as an empty pack.
    PutU32(zeroCount, 11, 0);
    EXPECT_EQ(Lookup(dir, zeroCount, "PIC_A"), "<fail>");

    std::vector<uint8_t> zeroNameLength = good;
    // Byte 15 is the first entry's name length, just after the count.
    zeroNameLength[15] = 0;
    EXPECT_EQ(Lookup(dir, zeroNameLength, "PIC_A"), "<fail>");
}

// A name of no bytes counts as a failed read: the scan ends there, even when the wanted entry
// follows whole.
TEST(ReadPackEntry, ANameOfNoBytesEndsTheScanAsAFailedRead) {
    TempDir dir;
    std::vector<uint8_t> pack = MakePack({{"PIC_A", Bytes("data")}});
    // 29: header, count, length byte, "PIC_A" and size plus offset, which is where the single
    // entry's data starts.
    const size_t dataOffset = 11 + 4 + 1 + 5 + 8;
    ASSERT_EQ(Lookup(dir, pack, "PIC_A"), "data");
    // An entry with an empty name, its size and offset sound, put first.
    std::vector<uint8_t> empty(9, 0);
    // The inserted entry has a length byte of 0, a size of 4 and an offset of 38, the data's new
    // place once 9 bytes go in before it.
    PutU32(empty, 1, 4);
    PutU32(empty, 5, static_cast<uint32_t>(dataOffset + 9));
    // Inserted at 15, the start of the directory, so the empty name is read first.
    pack.insert(pack.begin() + 15, empty.begin(), empty.end());
    PutU32(pack, 11, 2);
    // 34 is PIC_A's offset field after the shift (15 + 9 inserted + 1 length + 5 name + 4 size),
    // moved to 38 as well.
    PutU32(pack, 15 + 9 + 1 + 5 + 4, static_cast<uint32_t>(dataOffset + 9));
    EXPECT_EQ(Lookup(dir, pack, "PIC_A"), "<fail>");
    const std::string path = dir / "pack.dat";
    std::vector<PackDirectoryEntry> entries;
    // Listing the whole directory fails for the same reason.
    EXPECT_FALSE(ReadPackDirectory(path.c_str(), entries));
}

TEST(ReadPackEntry, EveryTruncationFailsCleanly) {
    TempDir dir;
    const std::vector<uint8_t> pack = MakePack({{"PIC_A", Bytes("one")}, {"PIC_B", Bytes("two!")}});
    // Every prefix from the empty file up to one byte short of the whole pack.
    for (size_t length = 0; length < pack.size(); ++length) {
        const std::vector<uint8_t> cut(pack.begin(), pack.begin() + length);
        EXPECT_EQ(Lookup(dir, cut, "PIC_B"), "<fail>") << "cut at " << length;
    }
}

TEST(ReadPackEntry, RefusesADirectoryThatPromisesMoreThanTheFileHolds) {
    TempDir dir;
    const std::vector<uint8_t> good = MakePack({{"PIC_A", Bytes("data")}});
    // 21 for "PIC_A" (11 + 4 + 1 + 5), and the offset field follows at 25.
    const size_t sizeField = FirstSizeField(5), offsetField = sizeField + 4;
    struct Case {
        const char* what;
        uint32_t size, offset;
    };
    // 33 for this pack: 29 bytes up to the data plus 4 data bytes.
    const uint32_t end = static_cast<uint32_t>(good.size());
    // Offsets from 29: size 5 reaches 34, one past 33. 0xFFFFFFFC + 8 wraps in 32 bits to 4. A
    // size of 0 is refused even inside the file.
    for (const Case& c : {Case{"one byte past the end", 5, end - 4}, Case{"huge size", 0xFFFFFFF0u, end - 4},
                          Case{"offset past the end", 4, end + 100}, Case{"offset wraps", 8, 0xFFFFFFFCu},
                          Case{"empty entry", 0, end - 4}}) {
        std::vector<uint8_t> bad = good;
        PutU32(bad, sizeField, c.size);
        PutU32(bad, offsetField, c.offset);
        EXPECT_EQ(Lookup(dir, bad, "PIC_A"), "<fail>") << c.what;
    }
    // A count far beyond the entries present: names that are there are still found, the scan
    // for a missing one ends at the end of the file.
    std::vector<uint8_t> hugeCount = good;
    PutU32(hugeCount, 11, 0xFFFFFFFFu);
    // PIC_A is the first entry, so it is found before the count matters.
    EXPECT_EQ(Lookup(dir, hugeCount, "PIC_A"), "data");
    // The missing name fails rather than the scan trying for 0xFFFFFFFF entries.
    EXPECT_EQ(Lookup(dir, hugeCount, "PIC_B"), "<fail>");
}

// A session serves its own pack only, and one at a time.
TEST(PackSession, ServesItsOwnPackOnly) {
    TempDir dir;
    WriteBytes(dir / "one.dat", MakePack({{"PIC_A", Bytes("one")}}));
    WriteBytes(dir / "two.dat", MakePack({{"PIC_A", Bytes("two")}}));
    // Both sessions are open at once while each file is read by its path.
    const PackSession first(dir / "one.dat");
    const PackSession second(dir / "two.dat");
    EXPECT_EQ(ReadBack(dir / "one.dat", "PIC_A"), "one");
    EXPECT_EQ(ReadBack(dir / "two.dat", "PIC_A"), "two");
    // A name missing from the pack still fails with sessions open.
    EXPECT_EQ(ReadBack(dir / "one.dat", "PIC_B"), "<fail>");
}

TEST(ReadPackEntry, RefusesMissingArgumentsAndFiles) {
    TempDir dir;
    WriteBytes(dir / "pack.dat", MakePack({{"PIC_A", Bytes("data")}}));
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    // Each refusal returns 0: null path, null name, a missing file, and a path that is a folder.
    EXPECT_EQ(ReadPackEntry(nullptr, "PIC_A", data, size), 0);
    EXPECT_EQ(ReadPackEntry((dir / "pack.dat").c_str(), nullptr, data, size), 0);
    EXPECT_EQ(ReadPackEntry((dir / "missing.dat").c_str(), "PIC_A", data, size), 0);
    EXPECT_EQ(ReadPackEntry(dir.path().c_str(), "PIC_A", data, size), 0);
}

TEST(BuildPack, RefusesEntriesTheReaderCouldNotFind) {
    std::vector<uint8_t> pack;
    std::string error;
    // No entries is refused, as the reader refuses a count of zero.
    EXPECT_FALSE(BuildPack({}, pack, &error));
    EXPECT_FALSE(BuildPack({{"", Bytes("x")}}, pack, &error));
    EXPECT_FALSE(BuildPack({{std::string(256, 'A'), Bytes("x")}}, pack, &error));
    // A name with an embedded zero byte is refused.
    EXPECT_FALSE(BuildPack({{std::string("A\0B", 3), Bytes("x")}}, pack, &error));
    // Empty data is refused, as the reader refuses a size of 0.
    EXPECT_FALSE(BuildPack({{"EMPTY", {}}}, pack, &error));
    EXPECT_TRUE(BuildPack({{std::string(255, 'A'), Bytes("x")}}, pack, &error)) << error;
}

TEST(WritePack, ReplacesAnExistingPackAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir / "pack.dat";
    // The old file holds bytes that are no pack at all.
    WriteBytes(path, Bytes("old contents"));
    ASSERT_TRUE(WritePack(path, {{"PIC_A", Bytes("new")}}, nullptr));
    EXPECT_EQ(Lookup(dir, ReadBytes(path), "PIC_A"), "new");
    // No sibling ".tmp" file may remain after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A folder that cannot be written leaves nothing half-made.
    EXPECT_FALSE(WritePack(dir / "no/such/folder/pack.dat", {{"PIC_A", Bytes("x")}}, nullptr));
}

TEST(ReadPackDirectory, ListsEntriesInFileOrder) {
    TempDir dir;
    const std::string path = dir / "pack.dat";
    WriteBytes(path, MakePack({{"PIC_B", Bytes("12")}, {"PIC_A", Bytes("345")}}));
    std::vector<PackDirectoryEntry> entries;
    ASSERT_TRUE(ReadPackDirectory(path.c_str(), entries));
    ASSERT_EQ(entries.size(), 2u);
    // 43: header and count, then two entries of 1 + 5 + 8 bytes each.
    const uint32_t dataStart = 11 + 4 + 2 * (1 + 5 + 8);
    EXPECT_EQ(entries[0].name, "PIC_B");
    EXPECT_EQ(entries[0].size, 2u);
    EXPECT_EQ(entries[0].offset, dataStart);
    EXPECT_EQ(entries[1].name, "PIC_A");
    EXPECT_EQ(entries[1].size, 3u);
    // Data lies back to back in directory order, so PIC_A's 3 bytes follow PIC_B's 2 at 45.
    EXPECT_EQ(entries[1].offset, dataStart + 2);
}

}  // namespace
