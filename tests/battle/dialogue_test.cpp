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
    EXPECT_EQ(*DialogueText(-1, 2), "タイムオーバーですミュウ！　駆除失敗ですミュウ！");
    EXPECT_EQ(plain(DialogueText(0, 10001)),
              "おつかれさまですミュウ！！続いてハードディスクに取り付いたウィルスを駆除しにいくですミュウ！！");
    EXPECT_EQ(DialogueText(0, 10001)->find("\r\nュ"), std::string::npos);
    EXPECT_NE(DialogueText(2, 10001), nullptr);
    EXPECT_EQ(DialogueText(0, 11), nullptr);
}

TEST_F(Dialogue, WrappingKeepsLinesInsideTheWindowAndPunctuationOffLineStarts) {
    const std::string wrapped = WrapDialogueText(
        "かつて、タルブレン工房のゲームに登場してきたボスキャラたちが、コンピュータウィルスとなってタルブレン工房のサーバに取り付いているんですミュウ。",
        486, 16);
    size_t start = 0;
    int lines = 0;
    while (start <= wrapped.size()) {
        size_t end = wrapped.find("\r\n", start);
        if (end == std::string::npos) end = wrapped.size();
        const std::string line = wrapped.substr(start, end - start);
        EXPECT_LE(line.size() / 3, 31u) << line;
        EXPECT_NE(line.rfind("、", 0), 0u) << line;
        EXPECT_NE(line.rfind("。", 0), 0u) << line;
        ++lines;
        start = end + 2;
    }
    EXPECT_GE(lines, 3);
}

TEST_F(Dialogue, PortraitCrossFadeTakes17Frames) {
    int frames = 0;
    do {
        log->Clear();
        ShowDialogueLine(0, 1);
        ++frames;
    } while (Drawn(PIC_JINBUTU_KM_2)[0].argb != kOpaque && frames < 100);
    EXPECT_EQ(frames, 18);  // 17 fading frames, then it stands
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
    for (int i = 0; i < log->count; ++i) texts += log->records[i].text != nullptr;
    EXPECT_EQ(texts, 2);  // name and line
    EXPECT_EQ(Drawn(PIC_DODODE).size(), 1u);
}

TEST_F(Dialogue, PromptsByState) {
    auto prompt = [&]() -> std::pair<std::string, float> {
        for (int i = 0; i < log->count; ++i) {
            const SpriteRecord& r = log->records[i];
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
    battle.demoFrame = 5;
    ShowDialogueLine(0, 10002);
    EXPECT_EQ(prompt(), std::make_pair(std::string("SHOT/CANCEL:タイトル画面へ戻る"), 361.0f));
}

using Tiles = BattleTest;

TEST_F(Tiles, UncoverBeforeAnyCoverIsDoneAtOnce) {
    for (auto& t : transitionTiles) t = {};
    EXPECT_EQ(TileTransition(kTileUncover, 0), 2);
}

TEST_F(Tiles, CoverShufflesEveryTileAndShowsTheCaptionOnlyWhenAlmostCovered) {
    EXPECT_EQ(TileTransition(kTileCover, 1), 0);
    EXPECT_EQ(log->count, 0);
    bool seen[300] = {};
    for (int k = 0; k < kTileCount; ++k) {
        const auto& t = transitionTiles[k];
        seen[t.row * 20 + t.column] = true;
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
        captions += !Drawn(PIC_LOADING_MOZI).empty();
        if (answer == 2) {
            EXPECT_TRUE(Drawn(PIC_LOADING_MOZI).empty());
        }
    }
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 60);
    EXPECT_GE(captions, 1);
    EXPECT_EQ(TileTransition(kTileCover, 0), 2) << "covering again answers 2 at once";

    frames = 0;
    answer = 0;
    while (answer != 2 && frames < 300) {
        answer = TileTransition(kTileUncover, 0);
        ++frames;
    }
    EXPECT_EQ(answer, 2);
}

TEST_F(Tiles, ShuffleFollowsTheSeed) {
    SeedGameRand(kStageRandSeed);
    TileTransition(kTileCover, 1);
    TransitionTile first[kTileCount];
    std::memcpy(first, transitionTiles, sizeof first);
    SeedGameRand(kStageRandSeed);
    TileTransition(kTileCover, 1);
    EXPECT_EQ(std::memcmp(first, transitionTiles, sizeof first), 0);
}

}  // namespace
