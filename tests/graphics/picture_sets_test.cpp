#include <algorithm>
#include <set>

#include "graphics/draw.h"
#include "picture_fixture.h"

namespace {

using platform::ImagePixels;

std::vector<PictureId> Ids(const PictureId* set) {
    std::vector<PictureId> ids;
    while (*set != -1) ids.push_back(*set++);
    return ids;
}

std::vector<PictureId> Range(int first, int last) {
    std::vector<PictureId> ids;
    for (int id = first; id <= last; ++id) ids.push_back(static_cast<PictureId>(id));
    return ids;
}

std::vector<PictureId> Join(std::initializer_list<std::vector<PictureId>> parts) {
    std::vector<PictureId> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PictureSets, HoldTheirPicturesInOrder) {
    EXPECT_EQ(Ids(kOpeningLogoPictureSet), (std::vector<PictureId>{0, 3}));
    EXPECT_EQ(Ids(kTitlePictureSet),
              (std::vector<PictureId>{5, 4, 264, 265, 6, 7, 8, 9, 391, 392, 393, 394, 198, 199, 200, 217}));
    EXPECT_EQ(Ids(kMusicRoomPictureSet), (std::vector<PictureId>{5, 4, 10, 11, 12, 271}));
    EXPECT_EQ(Ids(kRankingPictureSet),
              Join({{5, 4, 13, 14, 15, 271}, Range(218, 227), {239, 240, 241}, Range(243, 258), {390}}));
    // The shared play pictures, with all three counter-shot frames, then the end of the list
    // where the stage's pictures go.
    const std::vector<PictureId> play =
        Join({Range(356, 360), Range(16, 19), Range(28, 30), Range(20, 23), Range(31, 35), Range(24, 27), {36, 214, 346},
              {85, 86}, Range(52, 54), Range(75, 78), Range(55, 74), Range(79, 84), {212, 272}, Range(207, 211),
              {213, 145, 157}, Range(187, 197), {158, 160}, Range(228, 237), {202, 201, 390, 273}, Range(268, 271),
              {262, 263}, Range(218, 227), Range(238, 261), {198, 199, 200, 217}});
    ASSERT_EQ(play.size(), 144u);
    EXPECT_EQ(Ids(playPictureSet), play);
    EXPECT_EQ(stagePicturePos, 144);
    EXPECT_EQ(playPictureSet[stagePicturePos - 1], PIC_LOADING_MOZI);
}

class PictureSetTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        // A loading screen that can be seen: white tiles and a red lettering of 40 x 10.
        WritePicturePack({{"PIC_CHANGEVIEW_WHITE", EncodeImage(SolidImage(32, 32, 0xFFFFFFFFu), ".png")},
                          {"PIC_LOADING_MOZI", EncodeImage(SolidImage(40, 10, 0xFFFF0000u), ".png")}});
    }

    static std::set<int> Loaded() {
        std::set<int> ids;
        for (int id = 0; id < NUMSURFACES; ++id)
            if (pictureTexture[id]) ids.insert(id);
        return ids;
    }
    static std::set<int> AsSet(const PictureId* set) {
        std::set<int> ids;
        for (PictureId id : Ids(set)) ids.insert(id);
        return ids;
    }
    static int Count(const std::vector<std::string>& lines, const char* utf8) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), Sjis(utf8)));
    }
    // The frame that the loading screen's first step presented.
    ImagePixels LoadingScreenShown() {
        ImagePixels frame;
        EXPECT_TRUE(pDevice->ReadPresentedFrame(frame));
        return frame;
    }
};

TEST_F(PictureSetTest, LoadingScreenKeepsSharedPicturesAndReleasesTheRest) {
    ASSERT_EQ(LoadPictureSet(kTitlePictureSet, false), 0);
    const platform::Texture* white = pictureTexture[PIC_CHANGEVIEW_WHITE].get();
    // Pictures read again from now on would come out 7 pixels wide.
    WritePicturePack({{"PIC_CHANGEVIEW_WHITE", EncodeImage(SolidImage(7, 7, 0xFF0000FFu), ".png")}});

    BeginFrame();  // as the frame loop does before the scene enters the play scene
    EXPECT_EQ(LoadPictureSet(playPictureSet, true), 0);
    EXPECT_EQ(Loaded(), AsSet(playPictureSet));
    EXPECT_EQ(pictureTexture[PIC_CHANGEVIEW_WHITE].get(), white);
    EXPECT_EQ(pictureWidth[PIC_CHANGEVIEW_WHITE], 32);
    EXPECT_EQ(currentPictureSet, playPictureSet);

    // The first loading screen: white tiles, the lettering in the bottom right corner.
    const ImagePixels shown = LoadingScreenShown();
    EXPECT_EQ(PixelAt(shown, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(shown, 599, 479), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(shown, 600, 470), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(shown, 639, 479), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(shown, 639, 469), 0xFFFFFFFFu);
    // The second is left open for the frame loop to present.
    EXPECT_EQ(PixelAt(PresentFrame(), 320, 240), 0xFFFFFFFFu);

    // Without the loading screen everything goes and is read again.
    EXPECT_EQ(LoadPictureSet(kTitlePictureSet, false), 0);
    EXPECT_EQ(Loaded(), AsSet(kTitlePictureSet));
    EXPECT_EQ(pictureWidth[PIC_CHANGEVIEW_WHITE], 7);
}

TEST_F(PictureSetTest, FromTheRankingTheFirstLoadingScreenIsBlack) {
    ASSERT_EQ(LoadPictureSet(kRankingPictureSet, false), 0);
    BeginFrame();
    LoadPictureSet(playPictureSet, true);
    const ImagePixels shown = LoadingScreenShown();
    EXPECT_EQ(PixelAt(shown, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(shown, 639, 479), 0xFF000000u);
}

TEST_F(PictureSetTest, HalfRateUndrawnFrameStillShowsTheLoadingScreen) {
    ASSERT_EQ(LoadPictureSet(kTitlePictureSet, false), 0);
    Settings.fps30 = 1;
    drawFrame = 0;  // the frame loop opened no scene on this frame
    LoadPictureSet(playPictureSet, true);
    EXPECT_EQ(drawFrame, 1);
    EXPECT_EQ(PixelAt(LoadingScreenShown(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(PresentFrame(), 0, 0), 0xFFFFFFFFu);
}

TEST_F(PictureSetTest, VerboseLogHasAPairOfLinesPerTextureAndPerPicture) {
    ASSERT_EQ(LoadPictureSet(kTitlePictureSet, false), 0);
    debugLevel = 2;
    BeginFrame();
    LoadPictureSet(playPictureSet, true);
    const std::vector<std::string> lines = LogMessages();
    // The title shares the three transition tiles and the loading lettering with the play set.
    EXPECT_EQ(Count(lines, "以下のリソースは開放しません："), 4);
    EXPECT_EQ(Count(lines, "以下のリソースは開放します："), 12);
    EXPECT_EQ(Count(lines, "以下のリソースは読み込み済みです："), 4);
    EXPECT_EQ(Count(lines, "以下のリソースは読み込みます："), 140);
    // Each such line is followed by the picture's name; releases go from the highest id down.
    auto kept = std::find(lines.begin(), lines.end(), Sjis("以下のリソースは開放しません："));
    ASSERT_NE(kept, lines.end());
    EXPECT_EQ(*(kept + 1), "PIC_LOADING_MOZI");
    const std::vector<std::string> steps = {"画像データセットの読み込み準備", "ローディング画像表示(1)", "不要リソース解放",
                                            "画像データセットの読み込み開始", "画像データセットの読み込み完了",
                                            "ローディング画像表示(2)"};
    auto at = lines.begin();
    for (const std::string& step : steps) {
        at = std::find(at, lines.end(), Sjis(step.c_str()));
        EXPECT_NE(at, lines.end()) << step;
    }
}

TEST_F(PictureSetTest, ClearAllPicturesReleasesEverythingAndLogsEachId) {
    ASSERT_EQ(LoadPictureSet(kMusicRoomPictureSet, false), 0);
    debugLevel = 2;
    ClearAllPictures();
    EXPECT_TRUE(Loaded().empty());
    const std::vector<std::string> lines = LogMessages();
    EXPECT_EQ(lines.front(), Sjis("リソースをクリアしています"));
    EXPECT_EQ(lines.back(), Sjis("リソースクリア完了"));
    EXPECT_EQ(Count(lines, "以下のリソースは開放します："), 6);
    EXPECT_EQ(Count(lines, "以下のリソースは開放しません："), NUMSURFACES - 6);
    EXPECT_EQ(lines[2], "PIC_CHARGEMODE03");  // from id 395 down
}

TEST_F(PictureSetTest, NoSetMeansTheOpeningLogoAndFailuresDoNotStopTheRest) {
    EXPECT_EQ(LoadPictureSet(nullptr, false), 0);
    EXPECT_EQ(currentPictureSet, kOpeningLogoPictureSet);
    EXPECT_EQ(Loaded(), (std::set<int>{0, 3}));

    // One picture missing, a later one damaged: the rest loads and the last failure is the result.
    std::vector<PackEntry> entries;
    for (int id = 0; id < NUMSURFACES; ++id)
        if (id != PIC_TITLE_MOZI_STORY)
            entries.push_back({surfaces[id], id == PIC_TITLE_HARD ? Bytes("damaged") : EncodeImage(SolidImage(2, 2, 0xFFFFFFFFu), ".png")});
    ASSERT_TRUE(WritePack(kPicturePackFile, entries, nullptr));
    EXPECT_EQ(LoadPictureSet(kTitlePictureSet, false), kD3DXERR_INVALIDDATA);
    std::set<int> expected = AsSet(kTitlePictureSet);
    expected.erase(PIC_TITLE_MOZI_STORY);
    expected.erase(PIC_TITLE_HARD);
    EXPECT_EQ(Loaded(), expected);
}

TEST_F(PictureSetTest, StagePicturesAppendedToThePlaySetAreLoaded) {
    PictureId saved[kPlayPictureSetCapacity];
    std::copy(std::begin(playPictureSet), std::end(playPictureSet), saved);
    playPictureSet[stagePicturePos] = PIC_BG01;
    playPictureSet[stagePicturePos + 1] = PIC_BG02;
    playPictureSet[stagePicturePos + 2] = PIX_BOSS1_1A;
    playPictureSet[stagePicturePos + 3] = -1;
    EXPECT_EQ(LoadPictureSet(playPictureSet, false), 0);
    EXPECT_TRUE(pictureTexture[PIC_BG01] && pictureTexture[PIC_BG02] && pictureTexture[PIX_BOSS1_1A]);
    EXPECT_EQ(Loaded().size(), 147u);
    std::copy(std::begin(saved), std::end(saved), playPictureSet);
}

}  // namespace
