#include <algorithm>
#include <set>

#include "graphics/draw.h"
#include "picture_fixture.h"

namespace {

using platform::ImagePixels;

constexpr uint32_t kGreenKey = 0xFF00FF00u;

// Decodes `pixels` after a trip through an image file of the given format.
std::vector<uint32_t> RoundTrip(const std::vector<uint32_t>& pixels, const std::string& extension, const uint32_t* key) {
    const ImagePixels image{static_cast<int>(pixels.size()), 1, pixels};
    const std::vector<uint8_t> file = EncodeImage(image, extension);
    ImagePixels decoded;
    EXPECT_TRUE(platform::DecodeImage(file.data(), file.size(), key, decoded));
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.height, 1);
    return decoded.argb;
}

TEST(DecodeImage, OnlyTheExactKeyColourBecomesTransparent) {
    const std::vector<uint32_t> greens = {kGreenKey, 0xFF00FE00u, 0xFF01FF00u, 0xFF00FF01u, 0xFF123456u};
    // 24-bit file: the pure green goes, its neighbours stay.
    EXPECT_EQ(RoundTrip(greens, ".bmp", &kGreenKey),
              (std::vector<uint32_t>{0, 0xFF00FE00u, 0xFF01FF00u, 0xFF00FF01u, 0xFF123456u}));
    // Without a key nothing changes.
    EXPECT_EQ(RoundTrip(greens, ".bmp", nullptr), greens);
    // PNG alpha is kept as stored, and a half-transparent green is not the key.
    const std::vector<uint32_t> alpha = {kGreenKey, 0x8000FF00u, 0x80123456u, 0x00000000u, 0xFFFFFFFFu};
    EXPECT_EQ(RoundTrip(alpha, ".png", &kGreenKey),
              (std::vector<uint32_t>{0, 0x8000FF00u, 0x80123456u, 0x00000000u, 0xFFFFFFFFu}));
    EXPECT_EQ(RoundTrip(alpha, ".png", nullptr), alpha);
}

// TGA as the image library reads it: 32-bit with its alpha, 24-bit run-length coded and keyed;
// rows stored bottom-up unless the descriptor says otherwise.
TEST(DecodeImage, ReadsTgaPictures) {
    auto tga = [](uint8_t type, uint8_t depth, uint8_t descriptor, int width, int height, std::vector<uint8_t> body) {
        std::vector<uint8_t> file = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
                                     depth, descriptor};
        file.insert(file.end(), body.begin(), body.end());
        return file;
    };
    ImagePixels out;
    // Top-left origin, BGRA: red half-transparent, then pure green.
    const auto plain = tga(2, 32, 0x28, 2, 1, {0, 0, 255, 128, 0, 255, 0, 255});
    ASSERT_TRUE(platform::DecodeImage(plain.data(), plain.size(), &kGreenKey, out));
    EXPECT_EQ(out.argb, (std::vector<uint32_t>{0x80FF0000u, 0}));
    // Bottom-up, run-length coded: a run of two blue pixels, then a raw green one on the top row.
    const auto rle = tga(10, 24, 0, 1, 3, {0x81, 255, 0, 0, 0x00, 0, 255, 0});
    ASSERT_TRUE(platform::DecodeImage(rle.data(), rle.size(), nullptr, out));
    EXPECT_EQ(out.argb, (std::vector<uint32_t>{0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu}));
    // A header no TGA has is not taken for one.
    auto unknownType = plain;
    unknownType[2] = 4;
    EXPECT_FALSE(platform::DecodeImage(unknownType.data(), unknownType.size(), nullptr, out));
}

TEST(DecodeImage, RefusesDataThatIsNotAPictureOfOursOrIsTooLarge) {
    ImagePixels out;
    const std::vector<uint8_t> png = EncodeImage(SolidImage(3, 2, 0xFF112233u), ".png");
    ASSERT_TRUE(platform::DecodeImage(png.data(), png.size(), nullptr, out));

    EXPECT_FALSE(platform::DecodeImage(nullptr, 10, nullptr, out));
    EXPECT_FALSE(platform::DecodeImage(png.data(), 0, nullptr, out));
    const std::string text = "<svg width='10' height='10'></svg>";
    EXPECT_FALSE(platform::DecodeImage(text.data(), text.size(), nullptr, out));
    EXPECT_FALSE(platform::DecodeImage(png.data(), png.size() / 2, nullptr, out));
    // A header claiming a picture far larger than any of the game's is refused before decoding.
    std::vector<uint8_t> huge = png;
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536
    EXPECT_FALSE(platform::DecodeImage(huge.data(), huge.size(), nullptr, out));
    std::vector<uint8_t> bmp = EncodeImage(SolidImage(3, 2, 0xFF112233u), ".bmp");
    ASSERT_TRUE(platform::DecodeImage(bmp.data(), bmp.size(), nullptr, out));
    bmp[22] = 0x00, bmp[23] = 0x00, bmp[24] = 0x01, bmp[25] = 0x00;  // height 65536
    EXPECT_FALSE(platform::DecodeImage(bmp.data(), bmp.size(), nullptr, out));
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(out.argb.empty());
}

TEST_F(PictureTest, ColourKeyFollowsTheNamePrefix) {
    // The same 24-bit picture as a PIX_ and as a PIC_ picture: pure green, then red.
    const std::vector<uint8_t> bmp = EncodeImage({2, 1, {kGreenKey, 0xFFFF0000u}}, ".bmp");
    WritePicturePack({{"PIX_BOSS2A", bmp}, {"PIC_BG01", bmp}});
    ASSERT_EQ(LoadPicture(PIX_BOSS2A), 0);
    ASSERT_EQ(LoadPicture(PIC_BG01), 0);
    EXPECT_EQ(pictureWidth[PIX_BOSS2A], 2);
    EXPECT_EQ(pictureHeight[PIX_BOSS2A], 1);

    BeginFrame();
    DrawPicture(PIX_BOSS2A, 10, 10);
    DrawPicture(PIC_BG01, 10, 20);
    const ImagePixels frame = PresentFrame();
    EXPECT_EQ(PixelAt(frame, 10, 10), 0xFF000000u);  // keyed out: the black background shows
    EXPECT_EQ(PixelAt(frame, 11, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(frame, 10, 20), kGreenKey);
    EXPECT_EQ(PixelAt(frame, 11, 20), 0xFFFF0000u);
}

TEST_F(PictureTest, IdsOutsideTheTableAreRefused) {
    debugLevel = 1;
    for (PictureId id : {PictureId{396}, PictureId{-1}, PictureId{32767}, PictureId{-32768}})
        EXPECT_EQ(LoadPicture(id), -1) << id;
    EXPECT_EQ(LogMessages(), std::vector<std::string>(4, Sjis("これ以上のリソースはありません")));
}

TEST_F(PictureTest, ASecondLoadReadsNothing) {
    ASSERT_EQ(LoadPicture(PIC_TITLE_HAIKEI_WALL), 0);
    const platform::Texture* first = pictureTexture[PIC_TITLE_HAIKEI_WALL].get();
    const int16_t width = pictureWidth[PIC_TITLE_HAIKEI_WALL];
    // Even a pack that is gone now does not matter.
    std::filesystem::remove(kPicturePackFile);
    debugLevel = 2;
    EXPECT_EQ(LoadPicture(PIC_TITLE_HAIKEI_WALL), 0);
    EXPECT_EQ(pictureTexture[PIC_TITLE_HAIKEI_WALL].get(), first);
    EXPECT_EQ(pictureWidth[PIC_TITLE_HAIKEI_WALL], width);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Sjis("以下のリソースは読み込み済みです："), "PIC_TITLE_HAIKEI_WALL"}));
}

TEST_F(PictureTest, FailuresLeaveTheTextureEmptyAndSayWhy) {
    WritePicturePack({{"PIC_BG02", Bytes("not a picture")}});
    debugLevel = 1;
    EXPECT_EQ(LoadPicture(PIC_BG02), kD3DXERR_INVALIDDATA);
    EXPECT_FALSE(pictureTexture[PIC_BG02]);
    std::filesystem::remove(kPicturePackFile);
    EXPECT_EQ(LoadPicture(PIC_BG03), -1);
    EXPECT_FALSE(pictureTexture[PIC_BG03]);
    // Without a device the picture is read but no texture can be made.
    WritePicturePack({});
    pSprite.reset();
    pDevice.reset();
    EXPECT_EQ(LoadPicture(PIC_BG04), kD3DERR_INVALIDCALL);
    EXPECT_FALSE(pictureTexture[PIC_BG04]);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 Sjis("以下のピクチャデータの取得に失敗しました："), "PIC_BG02",
                                 Sjis("以下のピクチャデータを取得しようとして失敗しました："), "PIC_BG03",
                                 Sjis("以下のピクチャデータの作成に失敗しました："), "PIC_BG04"}));
}

// A picture whose header reads but whose pixels do not decode: the size is known, the texture
// could not be made.
TEST_F(PictureTest, PixelsThatDoNotDecodeAreAFailedCreationThatKeepsTheSize) {
    std::vector<uint8_t> png = EncodeImage(SolidImage(7, 5, 0xFF112233u), ".png");
    const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, png.end());
    std::fill(idat + 4, idat + 10, 0x5A);  // the compressed pixels, chunk lengths intact
    WritePicturePack({{"PIC_BG05", png}});
    debugLevel = 1;
    EXPECT_EQ(LoadPicture(PIC_BG05), kD3DXERR_INVALIDDATA);
    EXPECT_FALSE(pictureTexture[PIC_BG05]);
    EXPECT_EQ(pictureWidth[PIC_BG05], 7);
    EXPECT_EQ(pictureHeight[PIC_BG05], 5);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Sjis("以下のピクチャデータの作成に失敗しました："), "PIC_BG05"}));
}

TEST_F(PictureTest, WrongSignatureByteMakesEveryPictureMissing) {
    std::vector<uint8_t> pack = ReadBytes(kPicturePackFile);
    pack[10] = 0x1A;
    WriteBytes(kPicturePackFile, pack);
    for (PictureId id : {PIC_LOADING_BACK, PIX_BOSS1_1A, PIC_CHARGEMODE03}) EXPECT_EQ(LoadPicture(id), -1);
}

TEST_F(PictureTest, EveryNameOfTheTableLoads) {
    for (int id = 0; id < NUMSURFACES; ++id) {
        ASSERT_EQ(LoadPicture(static_cast<PictureId>(id)), 0) << surfaces[id];
        EXPECT_EQ(pictureWidth[id], 2 + id % 5);
    }
}

TEST_F(PictureTest, DrawingIsSkippedOnUndrawnFrames) {
    WritePicturePack({{"PIC_BG01", EncodeImage(SolidImage(4, 4, 0xFFFFFFFFu), ".png")}});
    ASSERT_EQ(LoadPicture(PIC_BG01), 0);
    Settings.fps30 = 1;
    drawFrame = 0;
    BeginFrame();
    DrawPicture(PIC_BG01, 0, 0);
    EXPECT_EQ(PixelAt(PresentFrame(), 1, 1), 0xFF000000u);
    drawFrame = 1;
    BeginFrame();
    DrawPicture(PIC_BG01, 0, 0, AlphaColor(0x180));  // only the low 8 bits of the alpha count
    EXPECT_EQ(PixelAt(PresentFrame(), 1, 1) & 0xFFu, 0x80u);
}

}  // namespace

namespace {

TEST(PictureTable, NamesEveryIdOnceWithAKnownPrefixAndEndsEmpty) {
    std::set<std::string> seen;
    for (int id = 0; id < NUMSURFACES; ++id) {
        ASSERT_NE(surfaces[id], nullptr) << id;
        const std::string name = surfaces[id];
        EXPECT_TRUE(name.rfind("PIC_", 0) == 0 || name.rfind("PIX_", 0) == 0) << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    EXPECT_EQ(surfaces[NUMSURFACES], nullptr);
    // Spot checks where series are drawn by id arithmetic.
    const std::pair<int, const char*> fixed[] = {
        {0, "PIC_LOADING_BACK"},      {52, "PIC_COUNTERSHOT_1_01"}, {93, "PIC_NUMBER_0_MINI"},
        {122, "PIC_NUMBER_9_BIG"},    {217, "PIC_LOADING_MOZI"},    {228, "PIC_BATTLEEND_MOZI_BIG0"},
        {274, "PIX_BOSS1_1A"},        {345, "PIX_DODODE2"},         {346, "PIC_DODODE3"},
        {395, "PIC_CHARGEMODE03"},
    };
    for (const auto& [id, name] : fixed) EXPECT_STREQ(surfaces[id], name);
    EXPECT_EQ(PIC_MOZI_SCORE9 - PIC_MOZI_SCORE0, 9);
    EXPECT_EQ(PIC_BIGBAKUA - PIC_BIGBAKU1, 9);
}

}  // namespace
