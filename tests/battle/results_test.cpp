/*
 * Tests the end-of-battle results. The time and life bonuses are summed into a battle total, added
 * to the capped score and entered in rankingTable[course][stage]. It also checks how the five
 * places are ordered, including ties, the refusal of out-of-range slots, where the results board
 * and ranking rows put their sprites, and the battle-state JSON. The fixture's `saves` counter
 * lets tests check that the ranking is saved only when an entry is placed.
 */
#include <algorithm>

#include "battle_fixture.h"
#include "game/battle_state_json.h"

namespace {

using Results = BattleTest;

// 42 × 60 + 59 frames gives 42 whole seconds, with the leftover 59 frames dropped. The two
// bonuses, 4200 and 5000 (the same figures the board test uses), sum to 9200, and 1200 + 9200 =
// 10400. The entry goes to place 0 of course 2, stage 0.
TEST_F(Results, BonusesAreAddedToTheScoreAndEnteredInTheRanking) {
    battle.course = 2;
    battle.stage = 0;
    battle.timeLeft = 42 * 60 + 59;
    battle.damage = 50;
    battle.score = 1200;
    ComputeBattleResults();
    EXPECT_EQ(battleResults.secondsLeft, 42u);
    EXPECT_EQ(battleResults.lifeLeft, 50u);
    EXPECT_EQ(battleResults.battleTotal, 9200u);
    EXPECT_EQ(battle.score, 10400u);
    EXPECT_TRUE(battle.resultsDone);
    EXPECT_EQ(battleResults.newPlace, 0);
    EXPECT_EQ(rankingTable[2][0][0].total, 9200u);
    EXPECT_EQ(rankingTable[2][0][0].seconds, 42);
    EXPECT_EQ(rankingTable[2][0][0].life, 50);
    EXPECT_EQ(saves, 1);
}

// The bonus would carry the score past the cap, so the score is held at kScoreCap.
TEST_F(Results, ScoreStaysAtTheCap) {
    battle.score = kScoreCap - 100;
    battle.timeLeft = 600;
    ComputeBattleResults();
    EXPECT_EQ(battle.score, kScoreCap);
}

// With demoFrame nonzero, nothing is placed in the table and nothing is saved.
TEST_F(Results, DemonstrationEntersNothing) {
    battle.demoFrame = 10;
    battle.timeLeft = 600;
    ComputeBattleResults();
    EXPECT_EQ(battleResults.newPlace, -1);
    EXPECT_EQ(rankingTable[0][0][0].total, 0u);
    EXPECT_EQ(saves, 0);
}

// Entries are ordered by total, then seconds, then life, all descending, and an exact tie goes
// below the older entry. After all six registrations the table reads 9000/10/80, then the two
// 40/20 rows, then 40/10, then 30/20, and the 4000 entry is refused.
TEST_F(Results, InsertionOrderWithTies) {
    battle.course = 1;
    struct Entry {
        uint32_t total;
        int16_t seconds, life;
        int32_t place;
    };
    // Each row is registered in turn; `place` is the expected answer.
    const Entry entries[] = {
        {5000, 30, 20, 0},
        {5000, 40, 10, 0},  // same total, more seconds: above
        {5000, 40, 20, 0},  // same total and seconds, more life: above
        {5000, 40, 20, 1},  // exact tie: behind the older entry
        {9000, 10, 80, 0},
        {4000, 20, 20, -1},  // sixth best
    };
    for (const Entry& e : entries) {
        const int before = saves;
        EXPECT_EQ(RegisterRanking(1, e.total, e.seconds, e.life), e.place) << e.total;
        EXPECT_EQ(saves - before, e.place >= 0 ? 1 : 0);
    }
    // The first index is the course and the second is the stage, which RegisterRanking receives as
    // its first argument.
    const RankingEntry* slot = rankingTable[1][1];
    const int16_t seconds[] = {10, 40, 40, 40, 30};
    const int16_t life[] = {80, 20, 20, 10, 20};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(slot[p].seconds, seconds[p]) << p;
        EXPECT_EQ(slot[p].life, life[p]) << p;
    }
}

// An out-of-range course or stage returns -1 and triggers no save.
TEST_F(Results, OutOfRangeSlotsAreRefused) {
    battle.course = 7;
    EXPECT_EQ(RegisterRanking(0, 1000, 1, 1), -1);
    battle.course = 0;
    EXPECT_EQ(RegisterRanking(9, 1000, 1, 1), -1);
    EXPECT_EQ(saves, 0);
}

// The big total 9,200 is drawn on y 300 with its digits at 485, 510, 530 and 550 and a comma at
// 505. On frameCounter 0 the newly entered place is hidden; on frame 30 its row number "1" is
// drawn at (63, 407).
TEST_F(Results, BoardWritesTheTotalInFixedColumns) {
    battle.stage = 2;
    battleResults = {42, 50, 4200, 5000, 9200, 0};
    battle.frameCounter = 0;  // the new entry is hidden on this frame
    rankingTable[0][2][0] = {9200, 42, 50};
    DrawResultsBoard();
    EXPECT_EQ(Drawn(PIC_BATTLEEND_WINDOW2).size(), 1u);
    std::vector<float> bigX;
    for (int i = 0; i < log->count; ++i) {
        const SpriteRecord& r = log->records[i];
        if (r.id >= PIC_BATTLEEND_MOZI_BIG0 && r.id <= PIC_BATTLEEND_MOZI_BIG9 && r.y == 300) bigX.push_back(r.x);
    }
    std::sort(bigX.begin(), bigX.end());
    EXPECT_EQ(bigX, (std::vector<float>{485, 510, 530, 550}));
    const auto commas = Drawn(PIC_BATTLEEND_MOZI_BIG_CONMA);
    ASSERT_EQ(commas.size(), 1u);
    EXPECT_EQ(commas[0].x, 505);
    // 4200: "4" at 404, the comma 5 lower, then 2, 0, 0.
    const auto smallCommas = Drawn(PIC_BATTLEEND_MOZI_COMMA);
    ASSERT_GE(smallCommas.size(), 2u);
    EXPECT_EQ(smallCommas[0].x, 412);
    EXPECT_EQ(smallCommas[0].y, 167);
    // "42" from 400 then ×100: × at 418, 1 at 428.
    const auto times = Drawn(PIC_BATTLEEND_MOZI_SMALLX);
    EXPECT_EQ(times[0].x, 418);
    // Place 1 is hidden on this frame: no row number "1" at x = 63.
    for (const auto& r : Drawn(PIC_BATTLEEND_MOZI_SMALL1)) EXPECT_FALSE(r.x == 63 && r.y == 407);
    log->Clear();
    battle.frameCounter = 30;
    DrawResultsBoard();
    bool placeShown = false;
    for (const auto& r : Drawn(PIC_BATTLEEND_MOZI_SMALL1)) placeShown |= r.x == 63 && r.y == 407;
    EXPECT_TRUE(placeShown);
}

TEST_F(Results, RankingRowsShowOnlyTheDigitsTheValueHas) {
    rankingTable[1][0][0] = {15800, 38, 20};
    // Without leading zeros, 15,800 is drawn from the 10^4 column onward, and the first logged
    // sprite carries the requested alpha of 128.
    DrawRankingTable(0, 1, 0, -1, 25, 290, 128);
    // Row 0 at y = 290 + 20. Total columns from x = 77: 10^7, 10^6, comma, 10^5, 10^4, 10^3,
    // comma, 10^2, 10^1, 10^0, all 8 wide; 15,800 fills 10^4 (109) to the units (149).
    std::vector<float> xs;
    for (int i = 0; i < log->count; ++i) {
        const SpriteRecord& r = log->records[i];
        if (r.y == 310 && r.id >= PIC_BATTLEEND_MOZI_SMALL0 && r.id <= PIC_BATTLEEND_MOZI_SMALL9 && r.x < 200) {
            xs.push_back(r.x);
        }
    }
    EXPECT_EQ(xs, (std::vector<float>{55, 109, 117, 133, 141, 149}));  // 55: the place number
    EXPECT_EQ(log->records[0].argb, AlphaColor(128));
    const auto equals = Drawn(PIC_BATTLEEND_MOZI_EQUAL);
    // The equals sign sits four columns of 8 to the right of the units digit and 2 pixels below
    // the row.
    EXPECT_EQ(equals[0].x, 149 + 4 * 8);
    EXPECT_EQ(equals[0].y, 312);
}

}  // namespace

namespace {

// The JSON is one object with quoted field names followed by their plain values, and it includes
// fields the test never set, at 0 or false.
TEST_F(Results, StateJsonNamesEveryField) {
    battle.score = 1234;
    battle.damage = 30;
    battleResults.newPlace = 2;
    const std::string json = BattleStateJson();
    for (const char* part : {"\"score\": 1234", "\"damage\": 30", "\"newPlace\": 2", "\"resultsDone\": false",
                             "\"stagePicturePos\": 0", "\"bossLifePercent\": 0"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.back(), '}');
}

}  // namespace
