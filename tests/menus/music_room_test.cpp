/*
 * Drives MusicRoomScene with MenuTest's scripted keys, one frame at a time, and reads
 * musicRoomState after each step. The tests cover moving the selection, choosing a track and the
 * music fade it starts, the parameter the title is entered with on leaving, the texts and cursor
 * drawn, and input during the fade-in. EnterAndFadeIn and LeaveAndTitleParam do the entry and exit
 * that most of these tests share.
 */
#include "menu_fixture.h"

namespace {

class MusicRoom : public MenuTest {
protected:
    // Entering with parameter 1 and 17 frames brings alpha to 255. If the fade-in takes longer,
    // the assert stops the test.
    void EnterAndFadeIn() {
        MusicRoomScene(*window, 1);
        Frames(17);
        ASSERT_EQ(musicRoomState.alpha, 255);
    }
    // Cancel, then the frames of the fade-out; answers whether the title kept its fade counter
    // (entered with 2) or reset it (entered with 1).
    int LeaveAndTitleParam() {
        Hold({"Escape"});
        Frame();
        Hold({});
        // This is a marker value. If the title keeps 1234, it was entered with 2, and if it resets
        // the value, it was entered with 1.
        titleState.bgmFade = 1234;
        // The loop is bounded at 60 frames, so a scene that never leaves fails the check below
        // instead of hanging.
        for (int i = 0; i < 60 && currentScene == MusicRoomScene; ++i) Frame();
        EXPECT_EQ(currentScene, TitleScene);
        return titleState.bgmFade == 1234 ? 2 : 1;
    }
};

TEST_F(MusicRoom, HeldDirectionsMoveOncePerPressAndLeftRightOnlyTakeTheLatch) {
    EnterAndFadeIn();
    struct Step {
        const char* key;
        int selection;
        int sounds;
    };
    // The selection runs from 0 to 3. Up at 0 and Down at 3 neither move nor sound, and Left and
    // Right never move it. Each key is held for 11 frames but moves the selection once.
    const Step steps[] = {{"Up", 0, 0},   {"Down", 1, 1}, {"Down", 2, 1}, {"Down", 3, 1},
                          {"Down", 3, 0}, {"Left", 3, 0}, {"Right", 3, 0}, {"Up", 2, 1}};
    for (const Step& s : steps) {
        Hold({s.key});
        Frame();
        EXPECT_EQ(Played(WAV_MENU_SELECT), s.sounds) << s.key;
        Frames(10);
        EXPECT_EQ(musicRoomState.selection, s.selection) << s.key;
        Hold({});
        Frame();
    }
    // Going from down straight to right and back to down counts as a new press of down.
    Press({"Up"}, 1);
    Hold({"Down"});
    Frame();
    Hold({"Right"});
    Frame();
    Hold({"Down"});
    Frame();
    EXPECT_EQ(musicRoomState.selection, 3);
}

TEST_F(MusicRoom, ChoosingFadesOutAndStartsThePendingTrack) {
    EnterAndFadeIn();
    // Selects row 1. The choice sets nowPlaying at once, and pendingTrack waits for the fade,
    // which adds 167 per frame.
    Press({"Down"}, 1);
    Hold({"Z"});
    Frame();
    Hold({});
    EXPECT_EQ(Played(WAV_MENU_DECIDE), 1);
    EXPECT_EQ(musicRoomState.nowPlaying, 1);
    EXPECT_EQ(musicRoomState.pendingTrack, 1);
    EXPECT_EQ(musicRoomState.bgmFade, 1 + 167);
    Frames(20);
    EXPECT_EQ(musicRoomState.bgmFade, 1 + 21 * 167);

    // A second choice while the fade runs takes the place of the first and starts the fade anew.
    Press({"Down"}, 1);
    Hold({"Z"});
    Frame();
    Hold({});
    EXPECT_EQ(musicRoomState.pendingTrack, 2);
    EXPECT_EQ(musicRoomState.nowPlaying, 2);
    EXPECT_EQ(musicRoomState.bgmFade, 1 + 167);
    // 58 more frames make 59 fade steps, which is still short of silence.
    Frames(58);
    EXPECT_EQ(musicRoomState.pendingTrack, 2);
    Frame();  // the 60th step reaches silence: the track starts
    EXPECT_EQ(musicRoomState.pendingTrack, -1);
    EXPECT_EQ(musicRoomState.bgmFade, 0);
    Frames(5);
    EXPECT_EQ(musicRoomState.bgmFade, 0);
}

TEST_F(MusicRoom, TheTitleKeepsItsMusicOnlyWhenItsTrackPlays) {
    struct Case {
        const char* what;
        int downs;       // the track chosen (-1: none)
        int waitFrames;  // after choosing
        int param;
    };
    // The title keeps its music (parameter 2) only when nothing was chosen, or when track 0 was
    // chosen and its 60-step fade finished within the 70 frames.
    const Case cases[] = {
        {"nothing chosen", -1, 0, 2},
        {"Crimea chosen, fade not finished", 0, 0, 1},
        {"Crimea chosen and restarted", 0, 70, 2},
        {"another track playing", 2, 70, 1},
    };
    for (const Case& c : cases) {
        EnterAndFadeIn();
        if (c.downs >= 0) {
            for (int i = 0; i < c.downs; ++i) Press({"Down"}, 1);
            Press({"Z"}, 1);
            Frames(c.waitFrames);
        }
        EXPECT_EQ(LeaveAndTitleParam(), c.param) << c.what;
    }
}

TEST_F(MusicRoom, DrawsTitlesCommentAndCursor) {
    EnterAndFadeIn();
    Frame();
    EXPECT_TRUE(TextShown("Crimea"));
    EXPECT_TRUE(TextShown("segmentation"));
    EXPECT_TRUE(TextShown(TrackComment(0)));
    EXPECT_FALSE(TextShown(TrackComment(1)));
    EXPECT_TRUE(TextShown("↑↓で選び、SHOTキーで再生。キャンセルでタイトルへ戻る。"));
    // The playing track in yellow, the others white.
    for (const auto& [text, argb] : texts) {
        if (text == "Crimea") {
            EXPECT_EQ(argb, 0xFFFFFF00u);
        }
        if (text == "synergy") {
            EXPECT_EQ(argb, 0xFFFFFFFFu);
        }
    }
    // The cursor's x is the window picture centred in 640, plus 41, minus 20. Rows are 18 apart
    // from y 81, so row 2 is at 117.
    const auto cursor = Drawn(PIC_SELECT);
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].x, 41 + (640 - pictureWidth[PIC_WINDOW_MUSICROOM1]) / 2 - 20);
    EXPECT_EQ(cursor[0].y, 81);
    Press({"Down"}, 1);
    Press({"Down"}, 1);
    Frame();
    EXPECT_EQ(Drawn(PIC_SELECT)[0].y, 81 + 2 * 18);
    EXPECT_TRUE(TextShown(TrackComment(2)));
    // Index 4 gives an empty comment.
    EXPECT_STREQ(TrackComment(4), "");
}

TEST_F(MusicRoom, InputDuringTheFadeInIsIgnored) {
    // Three keys are each held for 5 frames, which makes 15 frames. Two more reach the 17-frame
    // fade-in, and none of the input during it has changed anything.
    MusicRoomScene(*window, 1);
    for (const char* key : {"Down", "Z", "Escape"}) {
        Hold({key});
        Frames(4);
        Hold({});
        Frame();
    }
    Frames(2);
    EXPECT_EQ(musicRoomState.alpha, 255);
    EXPECT_EQ(musicRoomState.selection, 0);
    EXPECT_EQ(musicRoomState.pendingTrack, -1);
    EXPECT_FALSE(musicRoomState.leaving);
}

}  // namespace
