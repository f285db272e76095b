/*
 * Exercises the title scene through the menu fixture. Each test enters TitleScene with a parameter
 * and steps it with Frame and Frames, while Hold and Press script the keyboard. It then checks
 * titleState, the sounds reported by Played or the effectTable cursors, and the pictures and text
 * recorded for the frame. The scene must finish its fade-in before it reads any input. A choice
 * then sets leaving, fades the title out and later makes another scene current.
 */
#include "menu_fixture.h"

namespace {

class Title : public MenuTest {
protected:
    // Enters the title and runs the 17 frames of its fade-in.
    void EnterAndFadeIn(intptr_t param = 1) {
        TitleScene(*window, param);
        Frames(17);
        ASSERT_EQ(titleState.alpha, 255);
    }
};

// Three keys are each held 4 frames and released for 1, giving 15 frames, and 2 more make 17. The
// fade has just finished, so idleFrames is still 0 and no menu sound has played; the next frame is
// the first idle one.
TEST_F(Title, FadesInIn17FramesAndIgnoresInputMeanwhile) {
    TitleScene(*window, 1);
    EXPECT_EQ(currentScene, TitleScene);
    EXPECT_EQ(titleState.menuItem, kTitleStory);
    EXPECT_EQ(titleState.courseItem, kCourseNormal);
    // The sound cursors are read before any input, so a sound played during the fade would show up
    // as a moved cursor.
    const int selects = effectTable[WAV_MENU_SELECT].cursor;
    const int decides = effectTable[WAV_MENU_DECIDE].cursor;
    // Down, shot and cancel during the fade-in do nothing.
    for (const char* key : {"Down", "Z", "Escape"}) {
        Hold({key});
        Frames(4);
        Hold({});
        Frame();
    }
    Frames(2);
    EXPECT_EQ(titleState.alpha, 255);
    EXPECT_EQ(titleState.menuItem, kTitleStory);
    EXPECT_EQ(titleState.menuState, kTitleMain);
    EXPECT_EQ(titleState.idleFrames, 0u);
    EXPECT_EQ(effectTable[WAV_MENU_SELECT].cursor, selects);
    EXPECT_EQ(effectTable[WAV_MENU_DECIDE].cursor, decides);
    Frame();
    EXPECT_EQ(titleState.idleFrames, 1u);
}

// Each step presses once and checks for one select sound, with none at either end of the list
// (items 0 and 3). It then holds the key 20 more frames to show a held direction does not repeat.
// The release frame is what lets the next press count.
TEST_F(Title, HeldDirectionMovesOncePerPressAndTheEndsAreSilent) {
    EnterAndFadeIn();
    struct Step {
        const char* key;
        uint8_t item;
        int sounds;
    };
    const Step steps[] = {{"Down", 1, 1}, {"Down", 2, 1}, {"Down", 3, 1}, {"Down", 3, 0},
                          {"Up", 2, 1},   {"Up", 1, 1},   {"Up", 0, 1},   {"Up", 0, 0}};
    for (const Step& s : steps) {
        Hold({s.key});
        Frame();
        EXPECT_EQ(Played(WAV_MENU_SELECT), s.sounds) << s.key << " to " << int(s.item);
        Frames(20);  // held: nothing more
        EXPECT_EQ(Played(WAV_MENU_SELECT), 0);
        EXPECT_EQ(titleState.menuItem, s.item);
        Hold({});
        Frame();
    }
}

// Left for 1000 frames, Right for 798 and one empty frame add up to 1799 idle frames, so those
// keys do not reset the counter. Escape resets it to 0 and only moves the cursor, with no sound.
// After that, 1800 idle frames still leave the title waiting, and the next frame, the 1801st,
// starts the demonstration.
TEST_F(Title, DemonstrationStartsOnThe1801stIdleFrameAndPlaysStageOne) {
    EnterAndFadeIn();
    // Left and right are not activity; shot on STORY is, and so is cancel.
    Hold({"Left"});
    Frames(1000);
    Hold({"Right"});
    Frames(798);
    Hold({});
    Frame();
    EXPECT_EQ(titleState.idleFrames, 1799u);
    EXPECT_FALSE(titleState.leaving);
    Hold({"Escape"});
    Frame();
    Hold({});
    EXPECT_EQ(titleState.menuItem, kTitleExit);  // cancel only moves the cursor
    EXPECT_EQ(titleState.idleFrames, 0u);
    EXPECT_EQ(Played(WAV_MENU_DECIDE), 0);
    EXPECT_EQ(Played(WAV_MENU_SELECT), 0);
    Frames(1800);
    EXPECT_FALSE(titleState.leaving);
    Frame();
    EXPECT_TRUE(titleState.leaving);
    EXPECT_EQ(titleState.menuItem, kTitleDemo);
    EXPECT_EQ(titleState.bgmFade, 1 + 167);
    // The title fades out over the tiles and hands over once they cover the screen.
    ASSERT_TRUE(RunUntil([] { return currentScene != TitleScene; }, 200));
    EXPECT_EQ(currentScene, PlayScene);
    EXPECT_EQ(battle.stage, 0);
    EXPECT_GE(battle.demoFrame, 0);
}

// With demowait 2 the wait is 120 idle frames, so the demonstration starts on the 121st; the
// previous test waits 1800 frames under the fixture's own settings.
TEST_F(Title, DemoWaitComesFromTheSettings) {
    Settings.demowait = 2;
    EnterAndFadeIn();
    Frames(120);
    EXPECT_FALSE(titleState.leaving);
    Frame();
    EXPECT_EQ(titleState.menuItem, kTitleDemo);
}

// Opening takes the Z frame plus 15 more. After 14 held frames the state is still
// kTitleOpeningCourses, and the Down held during them leaves courseItem on NORMAL. Closing, by
// cancel or by choosing RETURN two places below NORMAL, takes 16 frames back to kTitleMain with
// the cursor on STORY.
TEST_F(Title, CourseSelectOpensAndClosesWithSixteenFrameCrossFades) {
    EnterAndFadeIn();
    Hold({"Z"});
    Frame();
    EXPECT_EQ(Played(WAV_MENU_DECIDE), 1);
    EXPECT_EQ(titleState.menuState, kTitleOpeningCourses);
    EXPECT_FALSE(titleState.leaving);
    Hold({});
    // While the lists change places no input is read.
    Hold({"Down"});
    Frames(14);
    EXPECT_EQ(titleState.menuState, kTitleOpeningCourses);
    Hold({});
    Frame();
    EXPECT_EQ(titleState.menuState, kTitleCourses);
    EXPECT_EQ(titleState.courseItem, kCourseNormal);
    Frame();
    EXPECT_TRUE(TextShown("標準的な難易度のコースです。"));

    // Cancel in the course select goes back with the decide sound.
    Hold({"Escape"});
    Frame();
    EXPECT_EQ(Played(WAV_MENU_DECIDE), 1);
    EXPECT_EQ(titleState.menuState, kTitleClosingCourses);
    Hold({});
    Frames(16);
    EXPECT_EQ(titleState.menuState, kTitleMain);
    EXPECT_EQ(titleState.menuItem, kTitleStory);

    // RETURN does the same.
    Press({"Z"}, 1);
    Frames(16);
    Press({"Down"}, 1);
    Press({"Down"}, 1);
    EXPECT_EQ(titleState.courseItem, kCourseReturn);
    Press({"Z"}, 1);
    Frames(16);
    EXPECT_EQ(titleState.menuState, kTitleMain);
    EXPECT_FALSE(titleState.leaving);
}

// The selected item is drawn opaque and an unselected one such as RANKING at alpha 0x7F; EXIT is
// centred on x 320 using its picture width. During the cross-fade the main list loses 16 alpha per
// frame while NORMAL gains 16 and EASY 8. No help text is shown on the first frame of the
// cross-fade.
TEST_F(Title, ListsAndHelpLineAreDrawnByState) {
    EnterAndFadeIn();
    Frame();
    ASSERT_EQ(Drawn(PIC_TITLE_MOZI_STORY).size(), 1u);
    EXPECT_EQ(Drawn(PIC_TITLE_MOZI_STORY)[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(Drawn(PIC_TITLE_MOZI_RANKING)[0].argb, 0x7FFFFFFFu);
    EXPECT_EQ(Drawn(PIC_TITLE_MOZI_RANKING)[0].y, 280);
    EXPECT_EQ(Drawn(PIC_TITLE_MOZI_EXIT)[0].y, 380);
    EXPECT_EQ(Drawn(PIC_TITLE_MOZI_EXIT)[0].x, 320 - pictureWidth[PIC_TITLE_MOZI_EXIT] / 2);
    EXPECT_TRUE(Drawn(PIC_TITLE_EASY).empty());
    EXPECT_TRUE(TextShown("ストーリーモードでゲームを開始します。"));
    // 80 balls of the lattice.
    EXPECT_EQ(Drawn(PIC_TITLE_HAIKEI_BOLL).size(), 80u);

    // First frame of the cross-fade: the main list still opaque, the course list invisible.
    Hold({"Z"});
    Frame();
    Hold({});
    EXPECT_EQ(Drawn(PIC_TITLE_MOZI_STORY)[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(Drawn(PIC_TITLE_NORMAL)[0].argb, 0x00FFFFFFu);
    EXPECT_TRUE(texts.empty());
    Frame();
    EXPECT_EQ(Drawn(PIC_TITLE_MOZI_STORY)[0].argb, AlphaColor(255 - 16));
    EXPECT_EQ(Drawn(PIC_TITLE_NORMAL)[0].argb, AlphaColor(16));
    EXPECT_EQ(Drawn(PIC_TITLE_EASY)[0].argb, AlphaColor(8));
}

// After the choice frame and 49 more, alpha is 5, which matches 255 falling by 5 per frame over 50
// frames. The title then stays current until the tiles cover the screen. PlayScene begins on
// course 2 (HARD, one below NORMAL) at stage 0, with demoFrame -1 rather than the non-negative
// value a demonstration has.
TEST_F(Title, ChosenCourseStartsTheStoryAtStageOne) {
    EnterAndFadeIn();
    Press({"Z"}, 1);
    Frames(16);
    Press({"Down"}, 1);  // HARD
    Hold({"Z"});
    Frame();
    Hold({});
    EXPECT_TRUE(titleState.leaving);
    EXPECT_EQ(titleState.bgmFade, 1 + 167);
    // 51 frames of fade-out, then the title waits black until the tiles cover the screen.
    Frames(49);
    EXPECT_EQ(currentScene, TitleScene);
    EXPECT_EQ(titleState.alpha, 5);
    ASSERT_TRUE(RunUntil([] { return currentScene != TitleScene; }, 60));
    EXPECT_EQ(currentScene, PlayScene);
    EXPECT_EQ(battle.course, 2);
    EXPECT_EQ(battle.stage, 0);
    EXPECT_EQ(battle.demoFrame, -1);
}

// titleState is reset before each case so that the previous case's leaving state does not carry
// over; of the three choices, only EXIT sets bgmFade.
TEST_F(Title, RankingAndMusicRoomKeepTheMusicExitFadesIt) {
    struct Case {
        int downs;
        SceneProc next;
        bool fades;
    };
    const Case cases[] = {{1, RankingScene, false}, {2, MusicRoomScene, false}, {3, ProgramExitScene, true}};
    for (const Case& c : cases) {
        titleState = {};
        EnterAndFadeIn();
        for (int i = 0; i < c.downs; ++i) Press({"Down"}, 1);
        Press({"Z"}, 1);
        EXPECT_TRUE(titleState.leaving);
        EXPECT_EQ(titleState.bgmFade > 0, c.fades);
        Frames(48);  // 51 frames from the choice
        EXPECT_EQ(currentScene, TitleScene);
        Frame();
        EXPECT_EQ(currentScene, c.next) << c.downs;
    }
}

// Entering with 2 restarts the fade-in at alpha 0 but keeps bgmFade, while entering with 1 clears
// it.
TEST_F(Title, EnteringWithTwoKeepsTheMusicFade) {
    TitleScene(*window, 1);
    titleState.bgmFade = 5000;
    TitleScene(*window, 2);
    EXPECT_EQ(titleState.bgmFade, 5000);
    EXPECT_EQ(titleState.alpha, 0);
    TitleScene(*window, 1);
    EXPECT_EQ(titleState.bgmFade, 0);
}

}  // namespace
