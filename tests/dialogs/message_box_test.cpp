// Message boxes: what a box closed without a choice answers, and the ranking reset that only Yes
// may do.
#include <SDL.h>

#include <cstring>

#include "services/frame.h"
#include "services/settings_io.h"
#include "app/launcher.h"
#include "dialog_fixture.h"
#include "dialog_user.h"
#include "platform/dialogs/dialog_message_box.h"
#include "platform/video/window.h"
#include "x11_close.h"

using namespace dialog_test;
using platform::Dialog;
using platform::MessageButtons;
using platform::MessageResult;

namespace {

constexpr const char* kSettingsTitle = "設定 - KESTOVAR";
// The settings dialog's ranking-reset button, which the tests click.
constexpr int kIdReset = 1000;

class MessageBoxes : public DialogTest {
protected:
    void TearDown() override {
        // Headless mode is switched off before the base teardown, so it cannot carry over into
        // later tests.
        platform::SetMessageBoxesHeadless(false);
        DialogTest::TearDown();
    }
};

// A top-most box asks the window manager to keep it above every window; the others do not.
TEST_F(MessageBoxes, OnlyTopMostBoxesAreKeptAbove) {
    // With no observer, ShowMessageBox shows the real dialog, which DialogUser then drives.
    platform::SetMessageBoxObserver(nullptr);
    for (bool topMost : {true, false}) {
        // Starts at the opposite of the expected value, so the test fails if the Do step never
        // ran.
        bool keptAbove = !topMost;
        DialogUser user;
        user.In("t").Do([&keptAbove](Dialog& d) {
            keptAbove = (SDL_GetWindowFlags(d.window()->sdl()) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
        });
        user.Key(SDLK_ESCAPE);
        user.Install();
        platform::ShowMessageBox({nullptr, "t", "x", platform::MessageIcon::Error, MessageButtons::Ok, topMost});
        ASSERT_TRUE(user.finished());
        EXPECT_EQ(keptAbove, topMost);
    }
}

TEST_F(MessageBoxes, ABoxClosedWithoutAChoiceAnswersWhatLosesNothing) {
    struct Case {
        MessageButtons buttons;
        MessageResult observed;
        MessageResult answer;
    };
    // Closing without a choice, or answering with something that is not one of the box's buttons,
    // gives the answer that loses nothing: No, Cancel or Ok. Real choices pass through unchanged.
    const Case cases[] = {
        {MessageButtons::YesNo, MessageResult::Closed, MessageResult::No},
        {MessageButtons::YesNo, MessageResult::Ok, MessageResult::No},  // not a button of the box
        {MessageButtons::YesNo, MessageResult::Yes, MessageResult::Yes},
        {MessageButtons::YesNo, MessageResult::No, MessageResult::No},
        {MessageButtons::OkCancel, MessageResult::Closed, MessageResult::Cancel},
        {MessageButtons::OkCancel, MessageResult::Ok, MessageResult::Ok},
        {MessageButtons::Ok, MessageResult::Closed, MessageResult::Ok},
    };
    for (const Case& c : cases) {
        // The observer stands in for the user: it gets the request and the box's default answer,
        // and returns the result to be mapped. It captures c by reference, which lives for the
        // whole pass, and is replaced on every pass.
        platform::SetMessageBoxObserver([&c](const platform::MessageBoxRequest&, MessageResult defaultAnswer) {
            // The default button is still the first one: Yes stays Enter's answer.
            EXPECT_EQ(defaultAnswer, platform::ButtonsOf(c.buttons)[0].result);
            return c.observed;
        });
        EXPECT_EQ(platform::ShowMessageBox({nullptr, "t", "x", platform::MessageIcon::Question, c.buttons, false}), c.answer)
            << static_cast<int>(c.buttons) << " " << static_cast<int>(c.observed);
    }
    // A box nobody can see (headless) is closed without a choice too.
    platform::SetMessageBoxObserver(nullptr);
    // A headless box with no observer maps the same way as Closed: No for Yes/No and Cancel for
    // OK/Cancel.
    platform::SetMessageBoxesHeadless(true);
    EXPECT_EQ(platform::ShowMessageBox({nullptr, "t", "x", platform::MessageIcon::Question, MessageButtons::YesNo, false}),
              MessageResult::No);
    EXPECT_EQ(platform::ShowMessageBox({nullptr, "t", "x", platform::MessageIcon::None, MessageButtons::OkCancel, false}),
              MessageResult::Cancel);
}

// The real box, drawn by the dialog runtime: each way of leaving it and its answer.
TEST_F(MessageBoxes, TheDialogBoxAnswersByButtonKeyMnemonicAndCloseBox) {
    platform::SetMessageBoxObserver(nullptr);
    struct Case {
        const char* name;
        MessageButtons buttons;
        DialogUser::Action act;
        MessageResult answer;
    };
    const Case cases[] = {
        {"enter", MessageButtons::YesNo, [](Dialog& d) { d.PressKey(SDLK_RETURN); }, MessageResult::Yes},
        {"escape", MessageButtons::YesNo, [](Dialog& d) { d.PressKey(SDLK_ESCAPE); }, MessageResult::No},
        {"close box", MessageButtons::YesNo, [](Dialog& d) { d.CloseBox(); }, MessageResult::No},
        {"mnemonic N", MessageButtons::YesNo, [](Dialog& d) { d.PressKey(SDLK_n); }, MessageResult::No},
        {"mnemonic Y", MessageButtons::YesNo, [](Dialog& d) { d.PressKey(SDLK_y); }, MessageResult::Yes},
        {"click No", MessageButtons::YesNo, [](Dialog& d) { d.Click(platform::kIdNo); }, MessageResult::No},
        {"escape", MessageButtons::OkCancel, [](Dialog& d) { d.PressKey(SDLK_ESCAPE); }, MessageResult::Cancel},
        {"close box", MessageButtons::OkCancel, [](Dialog& d) { d.CloseBox(); }, MessageResult::Cancel},
        {"enter", MessageButtons::OkCancel, [](Dialog& d) { d.PressKey(SDLK_RETURN); }, MessageResult::Ok},
        {"escape", MessageButtons::Ok, [](Dialog& d) { d.PressKey(SDLK_ESCAPE); }, MessageResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogUser user;
        user.In("箱").Do([](Dialog& d) {
            // Enter's button has the focus from the start.
            EXPECT_EQ(d.focusedControl(), d.resource().controls.back().id == platform::kIdNo ? platform::kIdYes
                                                                                              : platform::kIdOk);
        });
        user.Do(c.act);
        user.Install();
        // The box's title matches the In step above, so both steps wait for this very box.
        EXPECT_EQ(platform::ShowMessageBox({nullptr, "箱", "本文", platform::MessageIcon::Question, c.buttons, false}),
                  c.answer);
        EXPECT_TRUE(user.finished());
    }
}

TEST_F(MessageBoxes, TheBoxLaysOutIconTextAndButtonsInsideItsClientArea) {
    for (platform::MessageIcon icon : {platform::MessageIcon::None, platform::MessageIcon::Error}) {
        platform::MessageBoxLayout layout;
        std::string longText(40, 'x');
        // Text long enough to need wrapping, ending in an ampersand.
        for (int i = 0; i < 20; ++i) longText += "ランキングを初期化しますか。";
        longText += "A&B";
        LayOutMessageBox({nullptr, "c", longText, icon, MessageButtons::YesNo, false, 1}, layout);
        // The ampersand is doubled in the laid-out text, so it is shown as written and does not
        // become a mnemonic.
        EXPECT_EQ(layout.text.substr(layout.text.size() - 4), "A&&B");
        // A text label and two buttons, plus one more control when an icon is asked for.
        ASSERT_EQ(layout.controls.size(), icon == platform::MessageIcon::None ? 3u : 4u);
        EXPECT_EQ(layout.controls[layout.textControl].kind, platform::ControlKind::Label);
        // The second button is the default one when asked.
        EXPECT_EQ(layout.controls.back().kind, platform::ControlKind::DefaultPushButton);
        for (const platform::DialogControl& c : layout.controls) {
            // Every control must start at x ≥ 0 and end within the resource's width and height.
            EXPECT_GE(c.x, 0);
            EXPECT_LE(c.x + c.width, layout.resource.width);
            EXPECT_LE(c.y + c.height, layout.resource.height);
        }
    }
}

// The ranking reset: a question closed, escaped or never shown leaves the stored ranking as it
// was, byte for byte; Yes resets and stores at once.
class RankingReset : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Two non-zero entries are stored, so a reset shows up both in memory and in the stored
        // bytes.
        rankingTable[0][0][0].total = 12345;
        rankingTable[1][4][2].life = 2;
        ASSERT_TRUE(WriteScoredata());
        auto value = Stored("scoredata");
        ASSERT_TRUE(value);
        // The stored bytes as they were, to compare byte for byte later.
        before = value->data;
    }
    void TearDown() override {
        platform::SetMessageBoxesHeadless(false);
        DialogTest::TearDown();
    }
    void Run(DialogUser& user) {
        user.Install();
        // The settings dialog opens with no owner. The script must have run to its end by the time
        // it returns.
        RunSettingsDialog(nullptr);
        EXPECT_TRUE(user.finished());
    }
    void ExpectUntouched() {
        EXPECT_EQ(rankingTable[0][0][0].total, 12345u);
        auto value = Stored("scoredata");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->data, before);
    }
    std::vector<uint8_t> before;
};

TEST_F(RankingReset, AQuestionClosedByTheObserverResetsNothing) {
    // The fixture's answer makes the question come back as Closed, without a real box being shown.
    answer = MessageResult::Closed;
    DialogUser user;
    // After the question the reset button stays enabled, so the reset can be asked again.
    user.In(kSettingsTitle).Click(kIdReset).Do([](Dialog& d) { EXPECT_TRUE(d.IsItemEnabled(kIdReset)); });
    user.Key(SDLK_ESCAPE);
    Run(user);
    ExpectUntouched();
    ASSERT_EQ(boxes.size(), 1u);
    // Exactly one box was recorded, and it was the reset question.
    EXPECT_EQ(boxes[0].text, "ランキングを初期化しますか。");
}

TEST_F(RankingReset, AQuestionNobodyCanSeeResetsNothing) {
    platform::SetMessageBoxObserver(nullptr);
    // With no observer and headless mode on, the question is never drawn and counts as closed.
    platform::SetMessageBoxesHeadless(true);
    DialogUser user;
    user.In(kSettingsTitle).Click(kIdReset).Key(SDLK_ESCAPE);
    Run(user);
    ExpectUntouched();
}

// The real question box in front of the settings dialog: Enter and Space answer No.
TEST_F(RankingReset, OnlyYesInTheRealBoxResets) {
    platform::SetMessageBoxObserver(nullptr);
    struct Case {
        const char* name;
        DialogUser::Action act;
        bool resets;
    };
    // Enter and Space press the focused No, so only clicking Yes resets.
    const Case cases[] = {
        {"close box", [](Dialog& d) { d.CloseBox(); }, false},
        {"escape", [](Dialog& d) { d.PressKey(SDLK_ESCAPE); }, false},
        {"no", [](Dialog& d) { d.Click(platform::kIdNo); }, false},
        {"enter", [](Dialog& d) { d.PressKey(SDLK_RETURN); }, false},
        {"space", [](Dialog& d) { d.PressKey(SDLK_SPACE); }, false},
        {"yes", [](Dialog& d) { d.Click(platform::kIdYes); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogUser user;
        user.In(kSettingsTitle).Click(kIdReset);
        // No has the focus: one key press never wipes the ranking.
        user.In(kWindowTitle).Do([](Dialog& d) { EXPECT_EQ(d.focusedControl(), platform::kIdNo); }).Do(c.act);
        // After a reset the box telling so comes next.
        if (c.resets) user.In(kWindowTitle).Key(SDLK_RETURN);
        // Escape then closes the settings dialog so that Run can return.
        user.In(kSettingsTitle).Key(SDLK_ESCAPE);
        Run(user);
        if (c.resets) {
            EXPECT_EQ(rankingTable[0][0][0].total, 0u);
            // After a reset the stored scoredata is all zero bytes, with the same length as
            // before.
            EXPECT_EQ(Stored("scoredata")->data, std::vector<uint8_t>(before.size(), 0));
        } else {
            ExpectUntouched();
        }
    }
}

// Under an X server: the real question box closed by its window's close button.
TEST_F(RankingReset, TheQuestionClosedByTheWindowManagerResetsNothing) {
    const char* driver = SDL_GetCurrentVideoDriver();
    // If SDL is not yet running on x11, the video subsystem is started and the check is made once
    // more; the test is skipped if it still is not x11.
    if (!driver || std::strcmp(driver, "x11") != 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0) GTEST_SKIP() << "needs an X server";
    }
    platform::SetMessageBoxObserver(nullptr);
    bool sent = false;
    DialogUser user;
    user.In(kSettingsTitle).Click(kIdReset);
    // sent is true only when the box has a window and the close request went out through the
    // window manager.
    user.In(kWindowTitle).Do([&sent](Dialog& d) { sent = d.window() && SendWindowManagerClose(d.window()->sdl()); });
    user.In(kSettingsTitle).Key(SDLK_ESCAPE);
    Run(user);
    EXPECT_TRUE(sent);
    ExpectUntouched();
}

}  // namespace
