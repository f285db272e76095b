/*
 * Checks what starting and releasing the input system writes to the debug log, and how a start
 * that fails falls back to keyboard-only mode. InputLogTest moves into a new temporary folder
 * before each test, sets debugLevel to 1 and logStarted to 0, and undoes these after it, deleting
 * the folder last. TakeLog reads the whole log file on each call and returns only the messages
 * after those an earlier call already returned. Expected messages are written in UTF-8 and
 * converted with ShiftJis, so that they compare byte for byte with the file's lines.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/debug_log.h"
#include "input_fixture.h"
#include "platform/system/registry_store.h"
#include "platform/system/text_encoding.h"

namespace {

// Writes the debug log into a fresh folder of its own and reads back the messages of its lines.
class InputLogTest : public InputTest {
protected:
    // The base SetUp runs first. The current folder is saved so that TearDown can step back out
    // before removing the temporary one.
    void SetUp() override {
        InputTest::SetUp();
        previousFolder = std::filesystem::current_path();
        // mkdtemp fills in the XXXXXX of pattern in place, so pattern then names the folder made.
        // If it fails, the ASSERT ends SetUp.
        char pattern[] = "/tmp/kestovar_input_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::current_path(folder);
        debugLevel = 1;
        logStarted = 0;
    }
    void TearDown() override {
        // Changing out of the folder before remove_all means the folder is no longer the working
        // directory when it is deleted.
        InputTest::TearDown();
        debugLevel = 0;
        logStarted = 0;
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(folder);
    }

    // The messages logged since the last call, converted back to the form the code gives them.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> messages;
        std::ifstream file(folder / kLogFileName, std::ios::binary);
        std::string line;
        int number = 0;
        while (std::getline(file, line)) {
            // The first line of the file is a header and holds no message.
            if (number++ == 0) continue;  // the header
            // Drops the carriage return of a CRLF line ending, so that messages compare without
            // it.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The message is whatever follows the first "] ". A line without one is kept whole.
            size_t start = line.find("] ");
            messages.push_back(start == std::string::npos ? line : line.substr(start + 2));
        }
        // taken is clamped with min, so a file shorter than what was taken gives an empty result.
        // For example, with taken at 7 and 12 message lines now, the last 5 are returned and taken
        // becomes 12.
        std::vector<std::string> fresh(messages.begin() + std::min(taken, messages.size()), messages.end());
        taken = messages.size();
        return fresh;
    }
    static std::vector<std::string> ShiftJis(std::initializer_list<const char*> lines) {
        std::vector<std::string> converted;
        for (const char* line : lines) converted.push_back(platform::Utf8ToShiftJis(line));
        return converted;
    }

    std::filesystem::path previousFolder;
    std::filesystem::path folder;
    // How many message lines earlier calls already returned.
    size_t taken = 0;
};

TEST_F(InputLogTest, StartAndReleaseWithJoysticksLogEveryStep) {
    AttachStick();
    // Only two sticks are kept, so the enabling message appears twice among the three sticks
    // attached.
    AttachStick(1, 8);  // left out: no Y axis
    AttachStick();
    Start(false);
    EXPECT_EQ(TakeLog(), ShiftJis({"DirectInputオブジェクト作成", "DirectInputデバイス作成", "DirectInputモード設定",
                                   "ジョイスティックデバイスの検索中...", "ジョイスティックデバイスを有効化しています",
                                   "ジョイスティックデバイスを有効化しています", "完了"}));
    // A successful start leaves the keyboard-only setting off.
    EXPECT_EQ(Settings.NoDirectInput, 0);
    ReleaseInput();
    EXPECT_EQ(TakeLog(), ShiftJis({"DirectInputデバイスを開放しています...", "キーボードデバイスを初期化中...",
                                   "ジョイスティックデバイスを初期化中...", "DirectInputを開放中...", "完了"}));
}

TEST_F(InputLogTest, PadsAndJoysticksComingAndGoingAreLoggedByName) {
    AttachPad("Pad At Start");
    Start(false);
    // Clears out the start-up messages, so that only the ones from the polls below are compared.
    TakeLog();
    SDL_Joystick* pad = AttachPad("Late Pad");
    SDL_Joystick* stick = AttachStick();
    // Pads and sticks are noticed at a poll. The four polls give a connect message for each
    // device, then a removal message for the pad, then one for the stick, and the last poll adds
    // nothing.
    InputQuery(INPUT_POLL);
    Unplug(pad);
    InputQuery(INPUT_POLL);
    Unplug(stick);
    InputQuery(INPUT_POLL);
    InputQuery(INPUT_POLL);
    EXPECT_EQ(TakeLog(), ShiftJis({"ゲームパッドが接続されました：Late Pad", "ジョイスティックが接続されました：Virtual Joystick",
                                   "ゲームパッドが外されました：Late Pad", "ジョイスティックが外されました：Virtual Joystick"}));
}

// Pad layouts in gamecontrollerdb.txt beside the settings are read at start-up.
TEST_F(InputLogTest, APadLayoutFileBesideTheSettingsIsRead) {
    // The settings database is placed in the test folder, so the layout file is looked for there.
    // The path is reset after Start, so that other tests do not use it.
    platform::SetRegistryDatabasePath((folder / "registry.sqlite3").string());
    {
        std::ofstream db(folder / "gamecontrollerdb.txt");
        db << "# two pads\n"
              "03000000aaaa0000bbbb000000010000,Test Pad One,a:b0,b:b1,start:b7,leftx:a0,lefty:a1,platform:Linux,\n"
              "03000000aaaa0000cccc000000010000,Test Pad Two,a:b1,b:b2,start:b9,leftx:a0,lefty:a1,platform:Linux,\n";
    }
    Start(false);
    std::vector<std::string> log = TakeLog();
    platform::SetRegistryDatabasePath("");
    // The layout message is the fourth line of the log. It counts two layouts, and the "#" comment
    // line in the file is not counted.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3], platform::Utf8ToShiftJis("ゲームパッドの定義を読み込みました：" + (folder / "gamecontrollerdb.txt").string() + " (2件)"));
    // Confirms that the second layout actually reached SDL, not just the log. The mapping string
    // SDL returns has to be freed with SDL_free.
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString("03000000aaaa0000cccc000000010000"));
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("Test Pad Two"), std::string::npos);
    SDL_free(mapping);
}

TEST_F(InputLogTest, KeyboardOnlySettingLogsItsModeAndReleasesNothing) {
    Start(true);
    // In keyboard-only mode, start logs only its mode, and release logs only its opening and
    // closing lines.
    EXPECT_EQ(TakeLog(), ShiftJis({"キーボードのみ使用モードです"}));
    ReleaseInput();
    EXPECT_EQ(TakeLog(), ShiftJis({"DirectInputデバイスを開放しています...", "完了"}));
}

// A start that fails falls back to keyboard-only mode for the run: the setting is switched on,
// keypad digits need Num Lock and joysticks are not read.
TEST_F(InputLogTest, FailedStartFallsBackToKeyboardOnlyMode) {
    struct Case {
        bool failSystem;
        bool failKeyboard;
        std::vector<std::string> log;
    };
    // Each case fails one stage of the start, and the log stops with the failure message at that
    // step.
    const Case cases[] = {
        {true, false,
         ShiftJis({"DirectInputオブジェクト作成", "DirectInputオブジェクト作成に失敗。キーボードモードで再起動"})},
        {false, true,
         ShiftJis({"DirectInputオブジェクト作成", "DirectInputデバイス作成",
                   "DirectInputデバイス作成に失敗。キーボードモードで再起動"})},
    };
    // The stick is attached once for both cases. It is moved and its button pressed in each case,
    // and both are reset at the end of the case.
    SDL_Joystick* stick = AttachStick();
    for (const Case& c : cases) {
        // The failure switches are set before Start and cleared after release, so that the next
        // case and later tests start normally.
        platform::FailJoystickSystemStartForTesting(c.failSystem);
        platform::FailKeyboardOpenForTesting(c.failKeyboard);
        Start(false);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(Settings.NoDirectInput, 1);

        // The stick is pushed right and its button held, yet the poll shows nothing, because
        // joysticks are not read. Keypad_8 without Num Lock gives nothing either.
        MoveStick(stick, 32767, 0);
        PressButton(stick, 1);
        HoldKeys({"Keypad_8"}, false);
        EXPECT_EQ(PollAndHeld(), "");
        HoldKeys({"Keypad_8"}, true);
        // Held without a poll already shows U, because keyboard-only mode reads the keys at the
        // query.
        EXPECT_EQ(Held(), "U");
        EXPECT_FALSE(CtrlKeyHeld());

        ReleaseInput();
        EXPECT_EQ(TakeLog(), ShiftJis({"DirectInputデバイスを開放しています...", "完了"}));
        platform::FailJoystickSystemStartForTesting(false);
        platform::FailKeyboardOpenForTesting(false);
        MoveStick(stick, 0, 0);
        PressButton(stick, 1, false);
    }
}

}  // namespace
