/*
 * Checks that LatticeCell drifts a lattice point with the frame counter and wraps it past the
 * screen, truncating toward zero. For example, column 0 at counter 1 gives 2.37 - 80 = -77.63,
 * which becomes -77.
 */
#include <gtest/gtest.h>

#include "scenes/menu_common.h"

namespace {

TEST(MenuLattice, DriftsAndWrapsLikeTheSinglePrecisionFormula) {
    struct Case {
        int column, row;
        uint32_t counter;
        int x, y;
    };
    // Columns wrap past 800 and rows past 640: x = 801.16 wraps, while y = 663.7 and x = 583 do
    // not.
    const Case cases[] = {
        {0, 0, 0, -80, -80},
        {1, 2, 0, 0, 80},
        {0, 0, 1, -77, -77},     // 2.37 truncated
        {8, 6, 10, 583, 423},    // 640 + 23.7 - 80, 480 + 23.7 - 80
        {8, 0, 68, -78, 81},     // 640 + 161.16 = 801.16 wraps to 1.16
        {-1, -1, 0, -160, -160},
        {0, 6, 68, 81, -78},     // y 641.16 wraps, x does not
    };
    for (const Case& c : cases) {
        const LatticePoint p = LatticeCell(c.column, c.row, c.counter);
        EXPECT_EQ(p.x, c.x) << c.column << "," << c.row << " at " << c.counter;
        EXPECT_EQ(p.y, c.y) << c.column << "," << c.row << " at " << c.counter;
    }
}

}  // namespace
