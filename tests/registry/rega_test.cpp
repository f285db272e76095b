/*
 * Tests the REGA registry accessor against the TempRegistry fixture. The fixture stores typed raw
 * values with Put, reads them back with Get, records every message box in boxes and keeps the
 * database at path. An accessor must be opened with OpenKey before it reads or writes, and closed
 * with CloseKey. Any operation on a closed key shows an exclamation box naming that operation and
 * fails, and an accessor destroyed while open closes itself with a warning. The tests pin down how
 * each stored type is turned into an integer or copied raw.
 */
#include <climits>
#include <cstring>

#include "registry_fixture.h"

namespace {

// Sentence appended to every warning the accessor shows, so the tests compare whole texts.
constexpr const char* kTail =
    "\nこのメッセージが表示されたら、現在編集している/していたダイアログの名前を、メッセージの内容と共に正確に作者まで報告して下さい。";

// Expected text of the warning for an operation on a closed key, with the operation's name in the
// middle spelled as the accessor spells it.
std::string ClosedKeyText(const char* operation) {
    return std::string("開かれていないキーを対象に ") + operation + " が行われようとしたので保護します。" + kTail;
}

// Takes int so that cases can list values like 0xFF without casts; each value keeps only its low
// byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> bytes;
    for (int b : list) bytes.push_back(static_cast<uint8_t>(b));
    return bytes;
}

// Copies the string's bytes as they are and adds no terminator. An explicit-length std::string
// keeps embedded zeros, which the multi-string cases need.
std::vector<uint8_t> Raw(const std::string& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

}  // namespace

// Text parses as an optional sign followed by decimal digits only: a lone sign gives 0, anything
// else gives the default, and values beyond int32 saturate to INT_MAX or INT_MIN. Binary and DWORD
// data are read little-endian from up to four bytes, so 05 01 gives 0x105 and six bytes keep 01 02
// 03 04. A short big-endian value fills the high bytes, so 12 34 gives 0x12340000, and a qword
// keeps its low half.
TEST_F(TempRegistry, ReadIntegerAConvertsEveryValueType) {
    constexpr int32_t kDefault = -777;
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        int32_t expected;
    };
    const Case cases[] = {
        {"plain number", platform::kRegSz, Text("123"), 123},
        {"plus sign", platform::kRegSz, Text("+42"), 42},
        {"minus sign", platform::kRegSz, Text("-17"), -17},
        {"leading zeros", platform::kRegSz, Text("007"), 7},
        {"lone plus", platform::kRegSz, Text("+"), 0},
        {"lone minus", platform::kRegSz, Text("-"), 0},
        {"empty text", platform::kRegSz, Text(""), kDefault},
        {"no data at all", platform::kRegSz, {}, kDefault},
        {"trailing letter", platform::kRegSz, Text("12a"), kDefault},
        {"leading blank", platform::kRegSz, Text(" 12"), kDefault},
        {"trailing blank", platform::kRegSz, Text("12 "), kDefault},
        {"decimal point", platform::kRegSz, Text("1.5"), kDefault},
        {"hex prefix", platform::kRegSz, Text("0x10"), kDefault},
        {"double sign", platform::kRegSz, Text("+-1"), kDefault},
        {"word", platform::kRegSz, Text("yes"), kDefault},
        {"text without its zero", platform::kRegSz, Raw("77"), 77},
        {"too large saturates", platform::kRegSz, Text("2147483648"), INT_MAX},
        {"far too large saturates", platform::kRegSz, Text("99999999999999999999999"), INT_MAX},
        {"smallest", platform::kRegSz, Text("-2147483648"), INT_MIN},
        {"too small saturates", platform::kRegSz, Text("-99999999999999"), INT_MIN},
        {"expandable text", platform::kRegExpandSz, Text("-5"), -5},
        {"first of several strings", platform::kRegMultiSz, Raw(std::string("12\0" "34\0\0", 7)), 12},
        {"first string not a number", platform::kRegMultiSz, Raw(std::string("x\0" "34\0\0", 6)), kDefault},
        {"dword", platform::kRegDword, Bytes({0x01, 0x00, 0x00, 0x00}), 1},
        {"dword all ones", platform::kRegDword, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), -1},
        {"short dword", platform::kRegDword, Bytes({0x05, 0x01}), 0x105},
        {"big-endian dword", platform::kRegDwordBigEndian, Bytes({0x12, 0x34, 0x56, 0x78}), 0x12345678},
        {"big-endian one", platform::kRegDwordBigEndian, Bytes({0, 0, 0, 1}), 1},
        {"short big-endian", platform::kRegDwordBigEndian, Bytes({0x12, 0x34}), 0x12340000},
        {"binary one byte", platform::kRegBinary, Bytes({0x02}), 2},
        {"binary empty", platform::kRegBinary, {}, 0},
        {"binary long", platform::kRegBinary, Bytes({1, 2, 3, 4, 5, 6}), 0x04030201},
        {"qword low half", platform::kRegQword, Bytes({0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}), 0x55667788},
        {"none type", platform::kRegNone, Bytes({1, 0, 0, 0}), kDefault},
        {"link type", 6, Bytes({1, 0, 0, 0}), kDefault},
        {"resource list type", 8, Bytes({1, 0, 0, 0}), kDefault},
        {"made-up type", 0x12345, Bytes({1, 0, 0, 0}), kDefault},
    };
    // Every value is stored before the accessor opens, so it reads only what is already in the
    // database.
    for (const Case& c : cases) Put(c.what, c.type, c.data);

    REGA reg;
    ASSERT_TRUE(reg.OpenKey());
    for (const Case& c : cases) EXPECT_EQ(reg.ReadIntegerA(c.what, kDefault), c.expected) << c.what;
    // A name that is missing also returns the default.
    EXPECT_EQ(reg.ReadIntegerA("absent", kDefault), kDefault);
    EXPECT_TRUE(reg.CloseKey());
    // No box means malformed data never triggers a warning; only misuse of the key does.
    EXPECT_TRUE(boxes.empty());
}

// Returns the size in bytes, or -1 when the value is missing. The three-letter text counts 4,
// consistent with the text-without-its-zero case above.
TEST_F(TempRegistry, ValueExistAGivesTheDataSize) {
    Put("four", platform::kRegDword, Bytes({1, 0, 0, 0}));
    Put("empty", platform::kRegBinary, {});
    Put("text", platform::kRegSz, Text("abc"));
    REGA reg;
    ASSERT_TRUE(reg.OpenKey());
    EXPECT_EQ(reg.ValueExistA("four"), 4);
    EXPECT_EQ(reg.ValueExistA("empty"), 0);
    EXPECT_EQ(reg.ValueExistA("text"), 4);
    EXPECT_EQ(reg.ValueExistA("absent"), -1);
    reg.CloseKey();
}

// ReadStringA clears the first byte, then copies only when the stored data fits the buffer. Three
// bytes leave the fourth at 0xEE, four fill it exactly, and five fail with just the cleared first
// byte changed.
TEST_F(TempRegistry, ReadStringAClearsFirstByteAndReadsOnlyWhatFits) {
    Put("fits", platform::kRegBinary, Bytes({7, 8, 9}));
    Put("exact", platform::kRegBinary, Bytes({1, 2, 3, 4}));
    Put("too long", platform::kRegBinary, Bytes({1, 2, 3, 4, 5}));
    Put("number", platform::kRegDword, Bytes({0x2A, 0, 0, 0}));
    REGA reg;
    ASSERT_TRUE(reg.OpenKey());

    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_TRUE(reg.ReadStringA("fits", buffer, 4));
    EXPECT_EQ(Bytes({buffer[0], buffer[1], buffer[2], buffer[3]}), Bytes({7, 8, 9, 0xEE}));

    EXPECT_TRUE(reg.ReadStringA("exact", buffer, 4));
    EXPECT_EQ(Bytes({buffer[0], buffer[1], buffer[2], buffer[3]}), Bytes({1, 2, 3, 4}));

    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_FALSE(reg.ReadStringA("too long", buffer, 4));
    EXPECT_EQ(Bytes({buffer[0], buffer[1], buffer[2], buffer[3]}), Bytes({0, 0xEE, 0xEE, 0xEE}));

    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_FALSE(reg.ReadStringA("absent", buffer, 4));
    EXPECT_EQ(buffer[0], 0);

    EXPECT_TRUE(reg.ReadStringA("number", buffer, 4));  // any type comes back raw
    EXPECT_EQ(buffer[0], 0x2A);

    // No name or no buffer fails before touching anything; a zero-size buffer is never written.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_FALSE(reg.ReadStringA(nullptr, buffer, 4));
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_FALSE(reg.ReadStringA("fits", nullptr, 4));
    EXPECT_FALSE(reg.ReadStringA("fits", buffer, 0));
    EXPECT_EQ(buffer[0], 0xEE);

    reg.CloseKey();
    EXPECT_TRUE(boxes.empty());
}

// WriteStringA keeps an existing expandable type but turns a DWORD into plain text. WriteIntegerA
// stores -2 as the little-endian DWORD FE FF FF FF. Null text, or null data with a nonzero size,
// fails and writes nothing, while null data of size 0 stores an empty binary value.
TEST_F(TempRegistry, WritesStoreTheirTypes) {
    Put("expandable", platform::kRegExpandSz, Text("%HOME%"));
    Put("was number", platform::kRegDword, Bytes({1, 0, 0, 0}));
    REGA reg;
    ASSERT_TRUE(reg.OpenKey());
    EXPECT_TRUE(reg.WriteStringA("text", "パス/kestovar"));
    EXPECT_TRUE(reg.WriteStringA("expandable", "/opt/kestovar"));
    EXPECT_TRUE(reg.WriteStringA("was number", "1"));
    EXPECT_FALSE(reg.WriteStringA("null text", nullptr));
    EXPECT_TRUE(reg.WriteIntegerA("int", -2));
    const uint8_t blob[3] = {0, 1, 2};
    EXPECT_TRUE(reg.WriteBinaryA("blob", blob, 3));
    EXPECT_TRUE(reg.WriteBinaryA("no bytes", nullptr, 0));
    EXPECT_FALSE(reg.WriteBinaryA("null data", nullptr, 3));
    // The values are checked through the fixture's Get only after CloseKey, and must all be there.
    EXPECT_TRUE(reg.CloseKey());

    struct Expect {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    const Expect expected[] = {
        {"text", platform::kRegSz, Text("パス/kestovar")},
        {"expandable", platform::kRegExpandSz, Text("/opt/kestovar")},
        {"was number", platform::kRegSz, Text("1")},
        {"int", platform::kRegDword, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"blob", platform::kRegBinary, Bytes({0, 1, 2})},
        {"no bytes", platform::kRegBinary, {}},
    };
    for (const Expect& e : expected) {
        auto value = Get(e.name);
        ASSERT_TRUE(value) << e.name;
        EXPECT_EQ(value->type, e.type) << e.name;
        EXPECT_EQ(value->data, e.data) << e.name;
    }
    EXPECT_FALSE(Get("null text"));
    EXPECT_FALSE(Get("null data"));
}

// On a never-opened accessor, each of the six operations returns its failure value (-1, false, or
// the default 9). Each shows one box, in call order, and leaves both the buffer and the stored
// value untouched.
TEST_F(TempRegistry, EveryUseOfAClosedKeyWarnsAndFails) {
    Put("v", platform::kRegDword, Bytes({5, 0, 0, 0}));
    REGA reg;  // never opened
    uint8_t buffer[4] = {0xEE};
    EXPECT_EQ(reg.ValueExistA("v"), -1);
    EXPECT_FALSE(reg.ReadStringA("v", buffer, 4));
    EXPECT_EQ(reg.ReadIntegerA("v", 9), 9);
    EXPECT_FALSE(reg.WriteStringA("v", "1"));
    EXPECT_FALSE(reg.WriteIntegerA("v", 1));
    EXPECT_FALSE(reg.WriteBinaryA("v", buffer, 4));
    EXPECT_EQ(buffer[0], 0xEE);

    const char* operations[] = {"ValueExistA",  "ReadStringA",   "ReadIntegerA",
                                "WriteStringA", "WriteIntegerA", "WriteBinaryA"};
    ASSERT_EQ(boxes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(boxes[i].text, ClosedKeyText(operations[i]));
        EXPECT_EQ(boxes[i].caption, "Registory Class");
        EXPECT_EQ(boxes[i].icon, platform::MessageIcon::Exclamation);
        EXPECT_EQ(boxes[i].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(boxes[i].owner, nullptr);
    }
    auto value = Get("v");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, Bytes({5, 0, 0, 0}));
}

// A second OpenKey warns yet succeeds and leaves the key usable. A second CloseKey warns and
// returns false, while reopening after a proper close is silent. Leaving the scope with the key
// open adds the auto-close warning, and the write made after the reopen stays in the database.
TEST_F(TempRegistry, OpeningTwiceClosingTwiceAndForgettingToCloseAreCaught) {
    const std::string doubleOpen =
        std::string("レジストリキーを多重オープンしようとしたので保護しました(REGA::OpenKey())。") + kTail;
    const std::string doubleClose =
        std::string("レジストリを多重クローズしようとしたので保護しました(REGA::CloseKey)。") + kTail;
    const std::string autoClose = std::string("レジストリを自動クローズしました。") + kTail;
    {
        REGA reg;
        EXPECT_TRUE(reg.OpenKey());
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(reg.OpenKey());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, doubleOpen);
        EXPECT_TRUE(reg.WriteIntegerA("after reopen", 3));  // the key is open anew
        EXPECT_TRUE(reg.CloseKey());
        EXPECT_FALSE(reg.CloseKey());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, doubleClose);
        EXPECT_TRUE(reg.OpenKey());
        EXPECT_EQ(boxes.size(), 2u);
    }  // still open here
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, autoClose);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Registory Class");
        EXPECT_EQ(box.icon, platform::MessageIcon::Exclamation);
    }
    EXPECT_TRUE(Get("after reopen"));

    // An accessor that was never opened is destroyed without showing any box.
    boxes.clear();
    { REGA unused; }
    EXPECT_TRUE(boxes.empty());
}

// Opening a file that is not a database fails quietly and leaves the file's bytes as they were.
// The CloseKey that follows warns as a double close, because nothing is open.
TEST_F(TempRegistry, UnopenableDatabaseLeavesTheAccessorClosedWithoutWarning) {
    WriteFileBytes(path, "definitely not sqlite, but the user's own file");
    REGA reg;
    EXPECT_FALSE(reg.OpenKey());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(reg.CloseKey());  // nothing was open: that is the double-close case
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), "definitely not sqlite, but the user's own file");
}
