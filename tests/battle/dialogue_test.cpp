/*
 * Tests the conversation window and the tile transition on the BattleTest fixture. The dialogue
 * tests call ShowDialogueLine with a script and a line number and read its answer and the sprite
 * log. DialogueText gives the scripts' strings and WrapDialogueText breaks them to a pixel width.
 * Portrait fades carry over between calls, so tests repeat a line to advance them. The tile tests
 * drive TileTransition in cover and uncover mode over the global transitionTiles, checking the
 * seeded shuffle, the overall timing and the pictures each tile level draws.
 */
#include <cstring>

#include "battle_fixture.h"

namespace {

using Dialogue = BattleTest;

TEST_F(Dialogue, ControlLinesAnswer) {
    struct Case {
        int16_t script;
        int32_t line;
        int16_t answer;
    };
    const Case cases[] = {
        {0, 11, 1},    {2, 11, 1},    {1, 7, 1},     {1, 11, 4},   {0, 10002, 2}, {1, 10002, 2},
        {2, 10002, 2}, {0, 10003, 3}, {2, 10003, 3}, {0, 1, 4},    {0, 10001, 4}, {0, 20000, 4},
        {2, -1, 4},    {-1, 1, 4},    {-1, 3, 4},    {0, 555, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowDialogueLine(c.script, c.line), c.answer) << c.script << "/" << c.line;
    }
    log->Clear();
    ShowDialogueLine(0, 20000);
    EXPECT_EQ(log->count, 0) << "line 20000 draws nothing";
}

TEST_F(Dialogue, TextsAreTheScriptsOwn) {
    // Line breaks are only added, never anything else.
    auto plain = [](const std::string* text) {
        std::string out;
        for (size_t i = 0; i < text->size(); ++i) {
            // A CR LF pair is dropped by stepping past its first byte and skipping the second, so
            // the comparison is with the text as written, before wrapping.
            if (text->compare(i, 2, "\r\n") == 0) {
                ++i;
                continue;
            }
            out += (*text)[i];
        }
        return out;
    };
    EXPECT_EQ(plain(DialogueText(0, 1)), "状況を報告してちょうだい。");
    EXPECT_EQ(plain(DialogueText(2, 10)),
              "上の残り時間にも注意してほしいですミュウ。６０秒以内に倒さないと、dodaさまはウィルスに浸食されて、”ボンッ！”ですミュウ。");
    // Compared without stripping: this line gets no added breaks.
    EXPECT_EQ(*DialogueText(-1, 2), "タイムオーバーですミュウ！　駆除失敗ですミュウ！");
    EXPECT_EQ(plain(DialogueText(0, 10001)),
              "おつかれさまですミュウ！！続いてハードディスクに取り付いたウィルスを駆除しにいくですミュウ！！");
    // No break may land right before the small kana in this line.
    EXPECT_EQ(DialogueText(0, 10001)->find("\r\nュ"), std::string::npos);
    EXPECT_NE(DialogueText(2, 10001), nullptr);
    EXPECT_EQ(DialogueText(0, 11), nullptr);
}

TEST_F(Dialogue, WrappingKeepsLinesInsideTheWindowAndPunctuationOffLineStarts) {
    const std::string wrapped = WrapDialogueText(
        "かつて、タルブレン工房のゲームに登場してきたボスキャラたちが、コンピュータウィルスとなってタルブレン工房のサーバに取り付いているんですミュウ。",
        486, 503, 16);
    size_t start = 0;
    int lines = 0;
    while (start <= wrapped.size()) {
        size_t end = wrapped.find("\r\n", start);
        if (end == std::string::npos) end = wrapped.size();
        const std::string line = wrapped.substr(start, end - start);
        // Bytes divided by 3 count characters only because this text is all three-byte UTF-8; 31
        // allows 30 characters plus one hanging mark.
        EXPECT_LE(line.size() / 3, 31u) << line;
        // rfind(x, 0) can only match at position 0, so each check says the line does not start
        // with that mark.
        EXPECT_NE(line.rfind("、", 0), 0u) << line;
        EXPECT_NE(line.rfind("。", 0), 0u) << line;
        ++lines;
        // After the last line, end is size() and start becomes size() + 2, which ends the loop; a
        // final empty line at exactly size() would still be checked.
        start = end + 2;
    }
    EXPECT_GE(lines, 3);
}

// Full-width characters 16 pixels wide, the others 8: the widths of the game's Japanese gothic.
int FixedWidth(const std::string& line, int) {
    int width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // Works on UTF-8 lead bytes: ASCII adds 8, a lead byte of 0xC0 or above adds 16 and
        // continuation bytes add nothing. E.g. "あa" is 4 bytes and 24 pixels.
        if (c < 0x80) width += 8;
        else if (c >= 0xC0) width += 16;
    }
    return width;
}

// Japanese breaks between any two characters at the rectangle's edge (486 pixels: 30 full-width
// characters), keeps the text's own breaks and never starts a line with closing punctuation or
// a small kana: one closing mark may hang into the frame (503 pixels), otherwise the character
// before it goes to the next line with it.
TEST_F(Dialogue, JapaneseTextBreaksIntoTheseLines) {
    auto repeat = [](const char* piece, int times) {
        std::string s;
        for (int i = 0; i < times; ++i) s += piece;
        return s;
    };
    const std::string a30 = repeat("あ", 30);
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // With these widths 30 full-width characters are 480 pixels, within 486, and a 31st makes 496.
    // One 。 may hang to 496 ≤ 503, but ！！ or …… reach 512, and a small kana does not hang, so the
    // last あ moves down with them. In the ASCII case あ plus 58 a's is 16 + 464 = 480, and a 59th
    // would make 488.
    const Case cases[] = {
        {"状況を報告してちょうだい。", {"状況を報告してちょうだい。"}},
        {a30, {a30}},
        {a30 + "い", {a30, "い"}},
        {a30 + "。い", {a30 + "。", "い"}},
        {a30 + "！！い", {repeat("あ", 29), "あ！！い"}},
        {a30 + "ュウ", {repeat("あ", 29), "あュウ"}},
        {a30 + "……", {repeat("あ", 29), "あ……"}},
        {"あ\r\n" + a30 + "い", {"あ", a30, "い"}},
        {"あ" + repeat("a", 61), {"あ" + repeat("a", 58), "aaa"}},
        {"かつて、タルブレン工房のゲームに登場してきたボスキャラたちが、コンピュータウィルスとなってタルブレン工房のサーバに取り付いているんですミュウ。",
         {"かつて、タルブレン工房のゲームに登場してきたボスキャラたちが、", "コンピュータウィルスとなってタルブレン工房のサーバに取り付い",
          "ているんですミュウ。"}},
        {"おつかれさまですミュウ！！\r\n続いてハードディスクに取り付いたウィルスを駆除しにいくですミュウ！！",
         {"おつかれさまですミュウ！！", "続いてハードディスクに取り付いたウィルスを駆除しにいくです", "ミュウ！！"}},
    };
    for (const Case& c : cases) {
        // FixedWidth stands in for font measuring, so the break points follow exactly from the
        // widths above.
        const std::string wrapped = WrapDialogueText(c.text.c_str(), 486, 503, 16, FixedWidth);
        std::vector<std::string> lines;
        size_t start = 0;
        // Splits on CR LF; the text after the last break is always pushed, so a text with no break
        // yields one line.
        for (size_t end; (end = wrapped.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(wrapped.substr(start, end - start));
        lines.push_back(wrapped.substr(start));
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST_F(Dialogue, PortraitCrossFadeTakes17Frames) {
    int frames = 0;
    do {
        log->Clear();
        ShowDialogueLine(0, 1);
        ++frames;
    } while (Drawn(PIC_JINBUTU_KM_2)[0].argb != kOpaque && frames < 100);
    EXPECT_EQ(frames, 18);  // 17 fading frames, then it stands
    // The 360-pixel-high portrait rests on the bottom of the 480-pixel screen.
    EXPECT_EQ(Drawn(PIC_JINBUTU_KM_2)[0].y, 480 - 360);

    // The results step has no portrait: KM_5 fades out.
    for (int i = 0; i < 17; ++i) ShowDialogueLine(0, 10000);
    log->Clear();
    ShowDialogueLine(0, 10002);
    ASSERT_EQ(Drawn(PIC_JINBUTU_KM_5).size(), 1u);
    EXPECT_EQ(Drawn(PIC_JINBUTU_KM_5)[0].argb, AlphaColor(255));
    for (int i = 0; i < 17; ++i) ShowDialogueLine(0, 10002);
    log->Clear();
    ShowDialogueLine(0, 10002);
    // Once faded out the portrait is not drawn at all, rather than drawn at alpha 0.
    EXPECT_TRUE(Drawn(PIC_JINBUTU_KM_5).empty());
}

TEST_F(Dialogue, EndLinesAndFailureLinesClearThePortrait) {
    for (int i = 0; i < 20; ++i) ShowDialogueLine(1, 6);
    ShowDialogueLine(1, 7);
    log->Clear();
    ShowDialogueLine(2, 1);
    EXPECT_TRUE(Drawn(PIC_JINBUTU_KM_4).empty()) << "stage 3 opens without a portrait";
    for (int i = 0; i < 20; ++i) ShowDialogueLine(2, 2);
    ShowDialogueLine(-1, 1);
    log->Clear();
    ShowDialogueLine(2, 3);
    const auto km1 = Drawn(PIC_JINBUTU_KM_1);
    ASSERT_EQ(km1.size(), 1u);
    EXPECT_EQ(km1[0].argb, AlphaColor(0)) << "fading in again from nothing";
}

TEST_F(Dialogue, FailureMessagesShowNoTitlePromptOrMark) {
    ShowDialogueLine(-1, 3);
    EXPECT_TRUE(Drawn(PIC_KAIWA_WINDOW_STAGE).empty());
    EXPECT_TRUE(Drawn(PIC_SELECT).empty());
    int texts = 0;
    // A text record is one with a non-null text pointer.
    for (int i = 0; i < log->count; ++i) texts += log->records[i].text != nullptr;
    EXPECT_EQ(texts, 2);  // name and line
    EXPECT_EQ(Drawn(PIC_DODODE).size(), 1u);
}

TEST_F(Dialogue, PromptsByState) {
    auto prompt = [&]() -> std::pair<std::string, float> {
        for (int i = 0; i < log->count; ++i) {
            const SpriteRecord& r = log->records[i];
            // The prompt is the text drawn at y 466; its x differs with the prompt text, as the
            // three cases show.
            if (r.text && r.y == 466) return {*r.text, r.x};
        }
        return {"", 0};
    };
    ShowDialogueLine(0, 3);
    EXPECT_EQ(prompt(), std::make_pair(std::string("SHOT:会話を進める  CANCEL:スキップ"), 331.0f));
    log->Clear();
    ShowDialogueLine(0, 10002);
    EXPECT_EQ(prompt(), std::make_pair(std::string("SHOT/CANCEL:閉じる"), 436.0f));
    log->Clear();
    // demoFrame 5 instead of the fixture's -1 changes the results prompt to a third text at x 361.
    battle.demoFrame = 5;
    ShowDialogueLine(0, 10002);
    EXPECT_EQ(prompt(), std::make_pair(std::string("SHOT/CANCEL:タイトル画面へ戻る"), 361.0f));
}

using Tiles = BattleTest;

TEST_F(Tiles, UncoverBeforeAnyCoverIsDoneAtOnce) {
    // All tiles at level 0, nothing covered, so uncovering has nothing to do and answers 2 on the
    // first call.
    for (auto& t : transitionTiles) t = {};
    EXPECT_EQ(TileTransition(kTileUncover, 0), 2);
}

TEST_F(Tiles, CoverShufflesEveryTileAndShowsTheCaptionOnlyWhenAlmostCovered) {
    // Mode argument 1 starts a cover: the tiles are shuffled and levelled, nothing is drawn and it
    // answers 0.
    EXPECT_EQ(TileTransition(kTileCover, 1), 0);
    EXPECT_EQ(log->count, 0);
    bool seen[300] = {};
    for (int k = 0; k < kTileCount; ++k) {
        const auto& t = transitionTiles[k];
        seen[t.row * 20 + t.column] = true;
        // Levels start at k - 300 for list position k, so position 0 starts at -300 and the last
        // at -1; levels of 0 or below draw nothing, so tiles start appearing in list order.
        EXPECT_EQ(t.level, k - 300);
    }
    for (bool s : seen) EXPECT_TRUE(s);

    int frames = 0;
    int captions = 0;
    int16_t answer = 0;
    while (answer != 2 && frames < 200) {
        log->Clear();
        answer = TileTransition(kTileCover, 0);
        ++frames;
        // The caption is counted on frames before the end; on the frame that answers 2 it must be
        // gone.
        captions += !Drawn(PIC_LOADING_MOZI).empty();
        if (answer == 2) {
            EXPECT_TRUE(Drawn(PIC_LOADING_MOZI).empty());
        }
    }
    // The cover has to finish within 50 to 60 frames.
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 60);
    EXPECT_GE(captions, 1);
    // With the cover complete, another cover call has nothing left to do.
    EXPECT_EQ(TileTransition(kTileCover, 0), 2) << "covering again answers 2 at once";

    frames = 0;
    answer = 0;
    while (answer != 2 && frames < 300) {
        answer = TileTransition(kTileUncover, 0);
        ++frames;
    }
    EXPECT_EQ(answer, 2);
}

// The shuffle for the stage seed, worked out by hand from the rule (row-major cells, then for i
// = 1..299 swap i with rand() mod (i + 1)): cell = row * 20 + column, in list order.
TEST_F(Tiles, ShuffleForTheStageSeedGivesThisExactOrder) {
    static const int16_t kCells[kTileCount] = {
        113, 235, 287, 283,  20,  46, 194, 140, 269,  51, 142, 272, 162, 211, 247, 148, 206, 178,   2, 179,
        253,  72, 205, 119,  95, 249, 121, 135, 199,  83,  33, 177, 278, 183, 185, 103, 144, 251, 188, 204,
        221, 215, 209,  41,  87, 298, 231,  89, 256, 117, 285, 143, 158, 126, 265, 268,  80, 102, 273,  76,
        134, 267,  56,  68, 174,  77, 228, 299,  88,  36, 270,  61, 289, 216, 261, 112, 149,  37,  66, 257,
        173,  90, 222, 250,  75, 180, 120, 207,  23, 111, 169,  73,  65, 246,  52,  54, 184, 239, 161, 214,
          3,  19, 248,  99,  24, 254, 234, 156, 145, 210, 171, 279, 263,  98, 295, 109,  29,  84, 190, 137,
         10, 224, 189, 232,  86,  93, 151,  48, 146, 244, 157, 201, 138, 101, 282, 245, 122, 200,  40, 212,
        139, 233, 192, 223, 141,  79, 116,  35, 296, 276, 159, 104, 288, 262, 193,  28, 196,  62,  97, 114,
         63,  67, 260, 160,  69, 150, 187,  38, 166,   7, 131, 243, 290,  18, 127,  44, 106, 286, 107,  14,
         60, 258,  22, 170,  85, 153, 238, 181, 294,  34, 274, 280,  45, 255, 123, 198, 176, 271, 133, 147,
        297, 202,   0, 100, 203,  30,  59, 220,  25,  42, 281,  39,  81,  49,  12, 259, 164, 219,  13, 168,
        136,  70,   9, 172, 292, 129,  96,  11, 229, 128,  17,  55, 167, 155,  27, 124,  32, 227,   4,  71,
        264, 125, 236,  16,  26,  92, 226,   8,  57, 108, 252, 241,  74,  31, 154, 291, 284, 275,  43,  82,
         47,  15, 208,   1,  50,   6, 165, 115, 163,  21, 132, 130,  64, 186, 105, 242, 225, 293,   5,  58,
        213, 240, 110, 191, 118, 217, 175, 237, 197,  91, 277,  94, 195, 182, 230,  78, 218, 152, 266,  53,
    };
    // Reseeding just before the cover matters because the shuffle draws from GameRand.
    SeedGameRand(kStageRandSeed);
    TileTransition(kTileCover, 1);
    for (int k = 0; k < kTileCount; ++k) {
        const auto& t = transitionTiles[k];
        EXPECT_EQ(t.row * 20 + t.column, kCells[k]) << "position " << k;
    }
}

// What one tile draws at each level, covering and uncovering alike: pictures in order, with the
// colour of each (alpha = the level's low 8 bits on the upper picture).
TEST_F(Tiles, EachLevelDrawsItsPicturesInOrder) {
    struct Draw {
        PictureId id;
        uint32_t argb;
    };
    struct Case {
        int16_t level;
        std::vector<Draw> draws;
    };
    // Levels fall into bands of 256: 1 to 255 fades green over black, 256 to 512 fades white over
    // solid green, above 512 only white. The upper alpha is level & 0xFF, e.g. 200 gives 0xC8, 300
    // gives 44 = 0x2C and 512 gives 0. Cover and uncover draw the same.
    const Case cases[] = {
        {-5, {}},
        {0, {}},
        {1, {{PIC_CHANGEVIEW_BLACK, 0xFFFFFFFF}, {PIC_CHANGEVIEW_GREEN, 0x01FFFFFF}}},
        {200, {{PIC_CHANGEVIEW_BLACK, 0xFFFFFFFF}, {PIC_CHANGEVIEW_GREEN, 0xC8FFFFFF}}},
        {255, {{PIC_CHANGEVIEW_BLACK, 0xFFFFFFFF}, {PIC_CHANGEVIEW_GREEN, 0xFFFFFFFF}}},
        {256, {{PIC_CHANGEVIEW_GREEN, 0xFFFFFFFF}, {PIC_CHANGEVIEW_WHITE, 0x00FFFFFF}}},
        {300, {{PIC_CHANGEVIEW_GREEN, 0xFFFFFFFF}, {PIC_CHANGEVIEW_WHITE, 0x2CFFFFFF}}},
        {512, {{PIC_CHANGEVIEW_GREEN, 0xFFFFFFFF}, {PIC_CHANGEVIEW_WHITE, 0x00FFFFFF}}},
        {513, {{PIC_CHANGEVIEW_WHITE, 0xFFFFFFFF}}},
        {900, {{PIC_CHANGEVIEW_WHITE, 0xFFFFFFFF}}},
    };
    for (int16_t type : {kTileCover, kTileUncover}) {
        for (const Case& c : cases) {
            for (auto& t : transitionTiles) t = {};
            // The first value 3 gives x 96 and the second value 2 gives y 64, 32 pixels per step.
            transitionTiles[0] = {3, 2, c.level};
            log->Clear();
            TileTransition(type, 0);
            ASSERT_EQ(log->count, int(c.draws.size())) << "type " << type << ", level " << c.level;
            for (int i = 0; i < log->count; ++i) {
                const SpriteRecord& r = log->records[i];
                EXPECT_EQ(r.id, c.draws[i].id) << "type " << type << ", level " << c.level << ", draw " << i;
                EXPECT_EQ(r.argb, c.draws[i].argb) << "type " << type << ", level " << c.level << ", draw " << i;
                EXPECT_EQ(r.x, 96.0f);
                EXPECT_EQ(r.y, 64.0f);
            }
        }
    }
}

TEST_F(Tiles, ShuffleFollowsTheSeed) {
    SeedGameRand(kStageRandSeed);
    TileTransition(kTileCover, 1);
    TransitionTile first[kTileCount];
    // Two covers from the same seed must leave byte-identical tile arrays.
    std::memcpy(first, transitionTiles, sizeof first);
    SeedGameRand(kStageRandSeed);
    TileTransition(kTileCover, 1);
    EXPECT_EQ(std::memcmp(first, transitionTiles, sizeof first), 0);
}

}  // namespace
