// The dialog runtime with small resource tables of its own: keyboard, mouse, lists, tooltips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dialog_user.h"
#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/dialog_runtime.h"

using dialog_test::DialogUser;
using platform::ControlKind;
using platform::Dialog;
using platform::DialogControl;
using platform::DialogMessage;
using platform::Notify;

namespace {

// Under a real display the dialogs run in real time (the suite runs headless; X11 by hand).
bool Headless() {
    // True only when SDL_VIDEODRIVER is exactly "dummy". If the variable is unset, or names any
    // other driver, this is false.
    const char* driver = getenv("SDL_VIDEODRIVER");
    return driver && std::string(driver) == "dummy";
}

// The tests rely on this table's order for focus. Tab from the list visits 11, 12, 13, OK and
// Cancel, then wraps. The label takes no focus, and its N mnemonic moves focus on to the list.
const DialogControl kControls[] = {
    {platform::kNoControlId, ControlKind::Label, "&Name label", 5, 5, 60, 8},
    {10, ControlKind::DropDownList, nullptr, 5, 15, 80, 12},
    {11, ControlKind::AutoCheckBox, "&Loud", 5, 32, 80, 10},
    {12, ControlKind::AutoCheckBox, "&Quiet && still", 5, 44, 80, 10},
    {13, ControlKind::PushButton, "&Reset", 90, 15, 40, 13},
    {platform::kIdOk, ControlKind::DefaultPushButton, "OK", 40, 70, 40, 13},
    {platform::kIdCancel, ControlKind::PushButton, "Cancel", 85, 70, 40, 13},
};
const platform::DialogTemplate kTestDialog = {"test", 140, 90, "ＭＳ Ｐゴシック", 9, kControls};

// Holds every non-Init message as (id, notify), in order. SetUp clears it, and a test that runs
// the dialog twice clears it again in between.
std::vector<std::pair<int, Notify>> commands;
// Read only at Init, so it must be set before RunModalDialog starts.
bool okEnabledAtStart = true;

// Init fills list 10 with three entries and selects index 1. From there, one Down reaches the last
// entry and one Up reaches the first.
void TestProc(Dialog& d, DialogMessage message, int id, Notify notify) {
    if (message == DialogMessage::Init) {
        for (const char* entry : {"zero", "one", "two"}) d.ComboAddString(10, entry);
        d.ComboSetSelection(10, 1);
        d.EnableItem(platform::kIdOk, okEnabledAtStart);
        const platform::TooltipEntry tips[] = {{11, "loud tip"}, {13, "reset tip"}, {0, nullptr}};
        platform::AddTooltips(d, tips);
        return;
    }
    // Only OK and Cancel end the dialog, and their id becomes RunModalDialog's result. Pressing 13
    // is recorded but leaves the dialog open.
    commands.emplace_back(id, notify);
    if (id == platform::kIdOk || id == platform::kIdCancel) d.End(id);
}

class DialogRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        commands.clear();
        okEnabledAtStart = true;
    }
    // Installs the script before the modal loop starts, then checks that every scripted step was
    // reached.
    int Run(DialogUser& user) {
        user.Install();
        int result = platform::RunModalDialog(kTestDialog, TestProc, nullptr);
        EXPECT_TRUE(user.finished());
        return result;
    }
    std::vector<std::pair<int, Notify>> Clicked(std::initializer_list<int> ids) {
        std::vector<std::pair<int, Notify>> out;
        for (int id : ids) out.emplace_back(id, Notify::Clicked);
        return out;
    }
};

TEST_F(DialogRuntime, EnterPressesTheFocusedPushButtonElseTheDefaultOne) {
    DialogUser user;
    // No Tab has been pressed, so focus is on list 10, not on a push button. Enter therefore goes
    // to the default OK.
    user.Key(SDLK_RETURN);  // focus starts on the list: the default button
    EXPECT_EQ(Run(user), platform::kIdOk);
    EXPECT_EQ(commands, Clicked({platform::kIdOk}));

    commands.clear();
    DialogUser second;
    // Three Tabs from the list pass 11 and 12 and land on the Reset button. Enter then presses
    // Reset, recording 13, and the dialog stays open until Esc.
    second.Key(SDLK_TAB).Key(SDLK_TAB).Key(SDLK_TAB).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), 13); });
    second.Key(SDLK_RETURN).Key(SDLK_ESCAPE);
    EXPECT_EQ(Run(second), platform::kIdCancel);
    EXPECT_EQ(commands, Clicked({13, platform::kIdCancel}));
}

TEST_F(DialogRuntime, EnterDoesNothingWhileTheDefaultButtonIsDisabled) {
    okEnabledAtStart = false;
    DialogUser user;
    // With the default button disabled, neither Enter key ends the dialog or records anything.
    // That is why the expected list holds a single OK.
    user.Key(SDLK_RETURN).Key(SDLK_KP_ENTER).Do([](Dialog& d) { EXPECT_FALSE(d.ended()); });
    user.Do([](Dialog& d) { d.EnableItem(platform::kIdOk, true); }).Key(SDLK_RETURN);
    EXPECT_EQ(Run(user), platform::kIdOk);
    EXPECT_EQ(commands, Clicked({platform::kIdOk}));
}

TEST_F(DialogRuntime, EscapeAndTheCloseBoxAreCommandTwo) {
    for (int way = 0; way < 2; ++way) {
        commands.clear();
        DialogUser user;
        if (way == 0) user.Key(SDLK_ESCAPE);
        else user.Do([](Dialog& d) { d.CloseBox(); });
        EXPECT_EQ(Run(user), platform::kIdCancel);
        EXPECT_EQ(commands, Clicked({platform::kIdCancel}));
    }
}

TEST_F(DialogRuntime, MnemonicsPressTheirControlWithOrWithoutAlt) {
    DialogUser user;
    // Checkbox 11 is checked once here. The later plain L on the list must not toggle it again,
    // which the expected {11, 12, Cancel} confirms.
    user.Key(SDLK_l, KMOD_LALT).Do([](Dialog& d) { EXPECT_TRUE(d.IsItemChecked(11)); });
    // "&&" is a plain ampersand: Q is the mnemonic. A plain letter works off the list.
    user.Key(SDLK_q).Do([](Dialog& d) {
        EXPECT_TRUE(d.IsItemChecked(12));
        EXPECT_EQ(d.focusedControl(), 12);
    });
    // A disabled control's letter does nothing; a label's letter moves the focus past it.
    user.Do([](Dialog& d) { d.EnableItem(13, false); }).Key(SDLK_r, KMOD_LALT);
    user.Key(SDLK_n, KMOD_LALT).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), 10); });
    // On the list a plain letter stays with the list.
    user.Key(SDLK_l).Do([](Dialog& d) { EXPECT_TRUE(d.IsItemChecked(11)); }).Key(SDLK_ESCAPE);
    EXPECT_EQ(Run(user), platform::kIdCancel);
    EXPECT_EQ(commands, Clicked({11, 12, platform::kIdCancel}));
}

// With 12 disabled the forward order is 11, 13, OK, Cancel, then back to 10. Shift+Tab from 10
// wraps backwards to Cancel.
TEST_F(DialogRuntime, TabSkipsStaticsAndDisabledControlsAndWraps) {
    DialogUser user;
    user.Do([](Dialog& d) {
        EXPECT_EQ(d.focusedControl(), 10);
        d.EnableItem(12, false);
    });
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
        user.Key(SDLK_TAB).Do([&seen](Dialog& d) { seen.push_back(d.focusedControl()); });
    user.Key(SDLK_TAB, KMOD_LSHIFT).Do([&seen](Dialog& d) { seen.push_back(d.focusedControl()); });
    user.Key(SDLK_ESCAPE);
    Run(user);
    EXPECT_EQ(seen, (std::vector<int>{11, 13, platform::kIdOk, platform::kIdCancel, 10, platform::kIdCancel}));
}

TEST_F(DialogRuntime, SpaceTogglesTheFocusedCheckBox) {
    DialogUser user;
    // Each Space records a Clicked for 11, so three presses give three entries before Cancel.
    user.Key(SDLK_TAB).Key(SDLK_SPACE).Key(SDLK_SPACE).Key(SDLK_SPACE).Key(SDLK_ESCAPE);
    Run(user);
    EXPECT_EQ(commands, Clicked({11, 11, 11, platform::kIdCancel}));
}

TEST_F(DialogRuntime, ListsChangeOnlyByTheUserAndSaySo) {
    DialogUser user;
    // Arrows on the focused list step through it and stop at its ends.
    user.Key(SDLK_DOWN).Key(SDLK_DOWN).Do([](Dialog& d) { EXPECT_EQ(d.ComboSelection(10), 2); });
    user.Key(SDLK_UP, 0).Key(SDLK_UP).Key(SDLK_UP);
    // With the mouse: open, pick an entry.
    user.Choose(10, 2).Do([](Dialog& d) {
        EXPECT_EQ(d.ComboSelection(10), 2);
        EXPECT_FALSE(d.listOpen());
    });
    // Open, then click elsewhere: closed, nothing chosen, the click is not passed on.
    user.Click(10).WaitUntil([](Dialog& d) { return d.listOpen(); }).Click(13);
    user.Do([](Dialog& d) {
        EXPECT_FALSE(d.listOpen());
        EXPECT_EQ(d.ComboSelection(10), 2);
        // Set by the program: no notification.
        d.ComboSetSelection(10, 0);
    });
    // F4 opens, Esc closes without leaving the dialog.
    user.Key(SDLK_F4).WaitUntil([](Dialog& d) { return d.listOpen(); }).Key(SDLK_ESCAPE);
    user.Do([](Dialog& d) { EXPECT_FALSE(d.ended() || d.listOpen()); }).Key(SDLK_ESCAPE);
    Run(user);
    std::vector<std::pair<int, Notify>> expected = {
        {10, Notify::SelChange}, {10, Notify::SelChange}, {10, Notify::SelChange},
        {10, Notify::SelChange}, {platform::kIdCancel, Notify::Clicked}};
    EXPECT_EQ(commands, expected);
}

TEST_F(DialogRuntime, APressLeavingTheButtonBeforeTheReleaseIsNoClick) {
    DialogUser user;
    user.Do([](Dialog& d) {
        platform::PixelRect r = d.ControlRect(13);
        // The press starts inside Reset and the release comes 8 pixels above its top edge, so no
        // click is recorded. Only the later Click(13) produces the 13 in the expected list.
        d.MoveMouse(r.x + 3, r.y + 3);
        d.PressMouse();
        d.MoveMouse(r.x + 3, r.y - 8);
        d.ReleaseMouse();
    });
    user.Click(13).Key(SDLK_ESCAPE);
    Run(user);
    EXPECT_EQ(commands, Clicked({13, platform::kIdCancel}));
}

TEST_F(DialogRuntime, TooltipsShowAfterTheMouseRestsAndHideOnAClick) {
    DialogUser user;
    uint64_t arrived = 0;
    user.Do([&](Dialog& d) {
        platform::PixelRect r = d.ControlRect(13);
        d.MoveMouse(r.x + 2, r.y + 2);
        arrived = d.frame();
    });
    user.WaitUntil([&](Dialog& d) { return d.tooltipShownFor() == 13; }).Do([&](Dialog& d) {
        EXPECT_EQ(d.tooltipText(), "reset tip");
        // Half a second of headless frames.
        if (Headless()) {
            EXPECT_GE(d.frame() - arrived, 30u);
        }
        d.Click(13);
    });
    // Clicking the control hides its tip at once.
    user.Do([](Dialog& d) { EXPECT_EQ(d.tooltipShownFor(), 0); });
    // A control without a tip, a disabled control: none.
    user.Hover(11).Do([](Dialog& d) {
        d.EnableItem(11, false);
        platform::PixelRect r = d.ControlRect(12);
        d.MoveMouse(r.x + 2, r.y + 2);
    });
    for (int i = 0; i < 40; ++i) user.Do([](Dialog& d) { EXPECT_EQ(d.tooltipShownFor(), 0); });
    user.Key(SDLK_ESCAPE);
    Run(user);
}

TEST_F(DialogRuntime, AHeadlessDialogNobodyDrivesTakesEnterThenEsc) {
    if (!Headless()) GTEST_SKIP() << "needs the dummy video driver";
    // With no driver, the headless dialog answers Enter and then Esc by itself. With OK enabled,
    // Enter ends it with OK. With OK disabled at Init, Enter does nothing and Esc gives Cancel,
    // the only command recorded.
    platform::SetDialogDriver(nullptr);
    EXPECT_EQ(platform::RunModalDialog(kTestDialog, TestProc, nullptr), platform::kIdOk);
    okEnabledAtStart = false;
    commands.clear();
    EXPECT_EQ(platform::RunModalDialog(kTestDialog, TestProc, nullptr), platform::kIdCancel);
    EXPECT_EQ(commands, Clicked({platform::kIdCancel}));
}

TEST(DialogText, MnemonicMarksAndWrapping) {
    // The ampersand is dropped from the shown text and the key comes back lowercase. The underline
    // range is a byte span of `shown` that covers exactly "O".
    platform::MnemonicText m = platform::ParseMnemonic("設定(&O)...");
    EXPECT_EQ(m.shown, "設定(O)...");
    EXPECT_EQ(m.key, 'o');
    EXPECT_EQ(m.shown.substr(m.underlineBegin, m.underlineEnd - m.underlineBegin), "O");
    // A doubled ampersand shows one ampersand and gives no mnemonic key, so the key is 0.
    EXPECT_EQ(platform::ParseMnemonic("A && B").shown, "A & B");
    EXPECT_EQ(platform::ParseMnemonic("A && B").key, 0);

    const platform::DialogFont& f = platform::SharedDialogFont("ＭＳ Ｐゴシック", 9);
    // The wrap width is measured in kanji: 6.5 kanji widths fit six kanji. The comma after them
    // may not start a line, so it stays on the first line and only "設定" moves down.
    float kanji = f.font->CalcTextSizeA(f.size, FLT_MAX, 0, "設").x;
    // Japanese breaks between any two characters; a comma never starts a line.
    auto lines = platform::WrapText(f.font, f.size, "設定設定設定、設定", kanji * 6.5f);
    EXPECT_EQ(lines, (std::vector<std::string>{"設定設定設定、", "設定"}));
    // A newline always breaks the line, even when the width would allow much more.
    EXPECT_EQ(platform::WrapText(f.font, f.size, "ab\ncd", 1000), (std::vector<std::string>{"ab", "cd"}));
}

}  // namespace
