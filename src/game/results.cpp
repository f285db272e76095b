/*
 * Turns the end of a won battle into bonuses, a score and an entry in the ranking table, then
 * draws the results board and ranking rows from digit pictures. ComputeBattleResults fills the
 * shared battleResults, including newPlace from RegisterRanking. DrawResultsBoard and
 * DrawRankingTable only read battleResults and rankingTable, so they show the values of the last
 * ComputeBattleResults call. RegisterRanking changes the table in place and saves it at once
 * through the replaceable saveRankingTable pointer.
 */
#include "game/results.h"

#include <algorithm>

#include "services/debug_log.h"
#include "services/settings_io.h"
#include "game/battle_state.h"
#include "game/replay.h"
#include "services/ranking_table.h"
#include "game/sprite.h"


namespace {

// The default target of saveRankingTable; it writes the scores through WriteScoredata.
void SaveToRegistry() { WriteScoredata(); }


// True when entry r ranks below the candidate: compared by total, then seconds, then life. An
// entry equal in all three is not worse, so a tie keeps the older entry above. Example: r {5000,
// 30, 40} against {5000, 30, 50} gives 40 < 50, so r is worse.
bool Worse(const RankingEntry& r, uint32_t total, int16_t seconds, int16_t life) {
    if (r.total != total) return r.total < total;
    if (r.seconds != seconds) return r.seconds < seconds;
    return r.life < life;
}

// Zero counts as one digit, so it is drawn as a single "0"; 12345 gives 5.
int DigitCount(uint32_t value) {
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

// Example: DigitAt(12345, 3) divides three times to 12 and answers 2.
uint32_t DigitAt(uint32_t value, int power) {
    for (int i = 0; i < power; ++i) value /= 10;
    return value % 10;
}

// A number written from x, most significant digit first, without leading zeros; every digit
// advances by the small digit width. A comma after the thousands digit when asked. Answers the x
// after the number.
int DrawLeftNumber(uint32_t value, PictureId firstDigit, int x, int y, bool thousandsComma) {
    const int count = DigitCount(value);
    for (int p = count - 1; p >= 0; --p) {
        // The digit pictures must be consecutive ids starting at firstDigit.
        Sprite(PictureId(firstDigit + DigitAt(value, p)), x, y);
        x += W(PIC_BATTLEEND_MOZI_SMALL0);
        // p == 3 is the thousands digit, so 12345 is drawn as "12,345". The comma sits 5 pixels
        // lower than the digits.
        if (thousandsComma && p == 3) {
            Sprite(PIC_BATTLEEND_MOZI_COMMA, x, y + 5);
            x += W(PIC_BATTLEEND_MOZI_COMMA);
        }
    }
    return x;
}

// "×100" starting 2 pixels after x.
void DrawTimesHundred(int x, int y, uint32_t color) {
    x += 2;
    Sprite(PIC_BATTLEEND_MOZI_SMALLX, x, y, color);
    x += W(PIC_BATTLEEND_MOZI_SMALLX) + 2;
    // The "100" is drawn as the small one and two small zeros, each one small digit width apart.
    const int w = W(PIC_BATTLEEND_MOZI_SMALL0);
    Sprite(PIC_BATTLEEND_MOZI_SMALL1, x, y, color);
    Sprite(PIC_BATTLEEND_MOZI_SMALL0, x + w, y, color);
    Sprite(PIC_BATTLEEND_MOZI_SMALL0, x + 2 * w, y, color);
}

// Right-aligned small digits in `places` fixed columns from x; only the digits the value has.
void DrawFixedSmall(uint32_t value, int places, int x, int y, uint32_t color) {
    const int w = W(PIC_BATTLEEND_MOZI_SMALL0);
    const int count = DigitCount(value);
    // Digits above `places` are dropped, so 1234 in 3 places shows "234". Power 0 goes in the
    // rightmost column.
    for (int p = 0; p < places && p < count; ++p) {
        Sprite(PictureId(PIC_BATTLEEND_MOZI_SMALL0 + DigitAt(value, p)), x + (places - 1 - p) * w, y, color);
    }
}

}  // namespace

// RegisterRanking calls this only when it is non-null, so a null pointer skips saving.
void (*saveRankingTable)() = SaveToRegistry;

void ComputeBattleResults() {
    BattleResults& r = battleResults;
    // timeLeft counts frames, 60 per second, and a negative time counts as 0. Worked case: 1830
    // frames give 30 s and a bonus of 3000; damage 25 gives life 75 and a bonus of 7500; the total
    // is 10500.
    r.secondsLeft = uint32_t(std::max<int>(battle.timeLeft, 0) / 60);
    // Damage above 100 gives 0 life and negative damage gives at most 100, so the life bonus stays
    // within 0..10000.
    r.lifeLeft = uint32_t(std::clamp(100 - int(battle.damage), 0, 100));
    r.timeBonus = r.secondsLeft * 100;
    r.lifeBonus = r.lifeLeft * 100;
    r.battleTotal = r.timeBonus + r.lifeBonus;
    AddScore(r.battleTotal);
    battle.resultsDone = true;
    // Neither the demonstration nor a replay being watched enters the ranking.
    r.newPlace = battle.demoFrame == -1 && !ReplayPlaying()
                     ? RegisterRanking(battle.stage, r.battleTotal, int16_t(r.secondsLeft), int16_t(r.lifeLeft))
                     : -1;
    // Only a place that was really entered is passed on, together with the course and stage.
    if (r.newPlace >= 0) ReplayRankingEntered(battle.course, battle.stage, r.newPlace);
}

int32_t RegisterRanking(int16_t stage, uint32_t total, int16_t seconds, int16_t life) {
    const int course = battle.course;
    // The course comes from battle.course, not from a parameter; either index out of range enters
    // nothing.
    if (course < 0 || course >= kRankingCourses || stage < 0 || stage >= kRankingStageSlots) return -1;
    RankingEntry* slot = rankingTable[course][stage];
    int place = 0;
    while (place < kRankingPlaces && !Worse(slot[place], total, seconds, life)) ++place;
    if (place == kRankingPlaces) return -1;
    // The shift runs from the bottom up, so each entry is copied before it is overwritten; the
    // last entry falls off the table.
    for (int p = kRankingPlaces - 1; p > place; --p) slot[p] = slot[p - 1];
    slot[place] = {total, seconds, life};
    DebugLog("ランキング登録完了。スコアランキングの書き込みをしています");
    if (saveRankingTable) saveRankingTable();
    return place;
}

void DrawResultsBoard() {
    const BattleResults& r = battleResults;
    // Stage 2 and above use the second window picture.
    Sprite(battle.stage >= 2 ? PIC_BATTLEEND_WINDOW2 : PIC_BATTLEEND_WINDOW, 313, 40);
    Sprite(PIC_BATTLEEND_MOZI_RESULT, 325, 88);

    Sprite(PIC_BATTLEEND_MOZI_TIMEBONUS, 338, 137);
    // DrawLeftNumber answers the x after the seconds, so "×100" follows the number whatever its
    // digit count.
    DrawTimesHundred(DrawLeftNumber(r.secondsLeft, PIC_BATTLEEND_MOZI_SMALL0, 400, 150, false), 150, kOpaque);
    Sprite(PIC_BATTLEEND_MOZI_EQUAL, 387, 165);
    DrawLeftNumber(r.timeBonus, PIC_BATTLEEND_MOZI_0, 404, 162, true);

    Sprite(PIC_BATTLEEND_MOZI_LIFEBONUS, 338, 177);
    DrawTimesHundred(DrawLeftNumber(r.lifeLeft, PIC_BATTLEEND_MOZI_SMALL0, 400, 190, false), 190, kOpaque);
    Sprite(PIC_BATTLEEND_MOZI_EQUAL, 387, 203);
    DrawLeftNumber(r.lifeBonus, PIC_BATTLEEND_MOZI_0, 404, 200, true);

    Sprite(PIC_BATTLEEND_MOZI_TOTAL, 338, 279);
    // The columns are indexed by power. The wider gaps, 25 pixels before powers 3 and 6, leave
    // room for the commas drawn at 505 and 440.
    static constexpr int kTotalColumns[8] = {550, 530, 510, 485, 465, 445, 420, 400};  // units first
    const int count = DigitCount(r.battleTotal);
    for (int p = 0; p < 8 && p < count; ++p) {
        Sprite(PictureId(PIC_BATTLEEND_MOZI_BIG0 + DigitAt(r.battleTotal, p)), kTotalColumns[p], 300);
    }
    // The commas appear once the total reaches 7 and 4 digits respectively. Digits above the
    // eighth are never drawn.
    if (r.battleTotal > 999999) Sprite(PIC_BATTLEEND_MOZI_BIG_CONMA, 440, 308);
    if (r.battleTotal > 999) Sprite(PIC_BATTLEEND_MOZI_BIG_CONMA, 505, 308);

    // The new place is hidden for 30 frames and shown for the next 30, so it blinks. A newPlace of
    // -1 hides nothing.
    const int hidden = (battle.frameCounter / 30) % 2 == 0 ? r.newPlace : -1;
    DrawRankingTable(1, battle.course, battle.stage, hidden, 33, 392, 255);
}

void DrawRankingTable(int mode, int course, int stage, int hiddenPlace, int x, int y, int alpha) {
    if (course < 0 || course >= kRankingCourses || stage < 0 || stage >= kRankingStageSlots) return;
    // alpha becomes a colour that each sprite of the table is drawn with.
    const uint32_t color = AlphaColor(uint32_t(alpha));
    const int w = W(PIC_BATTLEEND_MOZI_SMALL0);
    const int wc = W(PIC_BATTLEEND_MOZI_COMMA);
    const int rowH = H(PIC_BATTLEEND_MOZI_TIMEBONUS);
    Sprite(PIC_BATTLEEND_MOZI_TIMEBONUS, x + 255, y, color);
    Sprite(PIC_BATTLEEND_MOZI_LIFEBONUS, x + 442, y, color);

    for (int p = 0; p < kRankingPlaces; ++p) {
        if (p == hiddenPlace) continue;
        const RankingEntry& e = rankingTable[course][stage][p];
        // The expression evaluates as ((p + 1) * rowH * 3) / 2, so the first row sits one step
        // below the captions. Example: rowH 12 in mode 1 places the rows at y+18, y+36, and so on.
        const int r = mode == 1 ? y + (p + 1) * rowH * 3 / 2 : y + (p + 1) * rowH * 2;
        // The place numerals must be consecutive ids starting at the small one.
        Sprite(PictureId(PIC_BATTLEEND_MOZI_SMALL1 + p), x + 30, r, color);

        // Eight digit places with a comma column after the millions and after the thousands.
        const uint32_t total = e.total % 100000000u;
        const int count = DigitCount(total);
        int column = x + 52;
        int unitsX = column;
        // All eight columns and both comma columns are stepped through, even where no digit is
        // drawn, so the units always land in the same column. A comma appears only when the digit
        // to its left exists.
        for (int power = 7; power >= 0; --power) {
            if (power < count) {
                Sprite(PictureId(PIC_BATTLEEND_MOZI_SMALL0 + DigitAt(total, power)), column, r, color);
                if (power == 6 || power == 3) Sprite(PIC_BATTLEEND_MOZI_COMMA, column + wc, r + 5, color);
            }
            unitsX = column;
            column += w;
            if (power == 6 || power == 3) column += wc;
        }
        // After the loop, unitsX is the column of power 0.
        Sprite(PIC_BATTLEEND_MOZI_EQUAL, unitsX + 4 * w, r + 2, color);

        const uint32_t seconds = uint32_t(std::max<int>(e.seconds, 0));
        DrawFixedSmall(seconds, 3, x + 255, r, color);
        const int timesX = x + 255 + 3 * w;
        DrawTimesHundred(timesX, r, color);
        // This recomputes the x of the last zero drawn by DrawTimesHundred, so the plus sign sits
        // 4 digit widths to its right.
        const int lastZeroX = timesX + 2 + W(PIC_BATTLEEND_MOZI_SMALLX) + 2 + 2 * w;
        Sprite(PIC_BATTLEEND_MOZI_SMALLPLUS, lastZeroX + 4 * w, r, color);

        const uint32_t life = uint32_t(std::max<int>(e.life, 0));
        DrawFixedSmall(life, 3, x + 442, r, color);
        DrawTimesHundred(x + 442 + 3 * w, r, color);
    }
}
